// AddTools.h -- the outside programs the operator can start from the Tools menu. The list lies in
// section "Tools" of the program's profile and is read again each time it is used; the program has
// no command that edits it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

/// One tool, in the profile's order of keys.
struct CToolStruct {
    std::string m_csMenuName;
    std::string m_csFile;
    std::string m_csArguments;
    std::string m_csInitialDir;
};

class CAddTools {
public:
    /// Tool i has the command 5000 + i; the frame handles 5000 to 5019.
    static constexpr int kFirstToolId = 5000, kLastToolId = 5019;
    /// The program's profile: a bare name, so it lies in the Windows folder.
    static constexpr const char* kProfile = "Tavik.ini";

    /// `profile`: the file read (the program's profile when empty).
    explicit CAddTools(std::string profile = {});

    /// "TotalTools" (0 when missing or not a number).
    int GetToolCount() const;
    /// The texts of tool `index`; empty texts for a key that is missing.
    CToolStruct GetTool(int index) const;
    /// Every tool's menu text, in index order (also those past the commands the frame handles).
    std::vector<std::string> GetMenuNames() const;

    /// The tool's file, a blank and its arguments (a tool without arguments ends in the blank).
    static std::string CommandLine(const CToolStruct& tool);
    /// The argument vector the program gets: its file, then its arguments split as a command line
    /// is (quotes keep blanks), never by a shell.
    static std::vector<std::string> ArgumentVector(const CToolStruct& tool);

    /// Starts the tool of command `id` detached, in its initial folder (the program's own when
    /// none is given), and does not wait for it. The process id, or -1 when it did not start
    /// (nothing is reported to the operator).
    pid_t RunTool(int id) const;

private:
    std::string m_profile;
};
