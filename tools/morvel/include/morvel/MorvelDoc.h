// MorvelDoc.h -- the monitor's document: the settings the windows share, the graph data of the two
// views, and the requests that leave through the link.
#pragma once

#include <morvel/MorvelCommands.h>
#include <morvel/ScanLine.h>
#include <morvel/ScannerSettings.h>

#include <plotkit/DataVect.h>
#include <ui/Document.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

class CRawView;

class CMorvelDoc : public CDocument {
public:
    /// Requests go to `send` (the link's Send); failures show in a message box.
    explicit CMorvelDoc(morvel::MorvelCommands::Sender send);
    ~CMorvelDoc() override;

    BOOL OnNewDocument() override;
    /// Takes `path` as the document's file (a macro file, ".mac"). The document keeps no contents
    /// in it, so nothing of it is read, but it must be a file that can be read. The title becomes
    /// the file's name. False, with the reason in `error` and the document as it was, otherwise.
    bool OpenFile(const std::filesystem::path& path, std::string& error);
    /// Writes the document's file at `path`: what the document keeps in it, which is nothing. The
    /// file is replaced whole or left as it was; on success it becomes the document's file.
    bool SaveFile(const std::filesystem::path& path, std::string& error);

    morvel::MorvelCommands& Commands() { return m_commands; }
    morvel::ScanLineAssembler& ScanLine() { return m_scanLine; }
    C2DDataVect& ScanLineData() { return m_scanLineData; }
    C2DDataVect& SampleData() { return m_sampleData; }
    /// The total of the capillary currents of the last scan packet the current monitoring shows
    /// (0 until then); the high voltage node dialog reads it.
    float& TotalCurrent() { return m_totalCurrent; }
    /// What the settings dialogs keep between their openings.
    morvel::ScannerSettings& Settings() { return m_settings; }

    /// Takes the stroke of an instrument record; when it completes a line, the raw view's graphs
    /// are rebuilt from it. Called under the link's lock.
    void TakeScanLine(std::span<const std::byte> record, CRawView* view);

private:
    morvel::MorvelCommands m_commands;
    morvel::ScanLineAssembler m_scanLine;
    C2DDataVect m_sampleData;
    C2DDataVect m_scanLineData;
    float m_totalCurrent = 0;
    morvel::ScannerSettings m_settings;
};
