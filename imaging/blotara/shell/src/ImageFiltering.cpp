// ImageFiltering.cpp -- the image document's filtered copies: the shown image with its impulse
// noise taken out, written beside the document under a name of its own.
#include "shell/CBlotaraImageDoc.h"
#include "shell/CImageHistory.h"

#include <core/File.h>
#include <imag/DataSet.h>
#include <imag/Img.h>
#include <imag/ImgInfo.h>
#include <imag/ImpulseFilter.h>
#include <os/Numbers.h>
#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace {

// The part of `path` before its file name, separator included, in the path's own form.
std::string_view folderOf(std::string_view path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string_view fileNameOf(std::string_view path)
{
    return path.substr(folderOf(path).size());
}

// The path up to its extension's dot, and the extension with its dot.
std::pair<std::string, std::string> splitExtension(const std::string& path)
{
    const std::size_t nameStart = folderOf(path).size();
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return {path, ""};
    return {path.substr(0, dot), path.substr(dot)};
}

} // namespace

std::string CBlotaraImageDoc::FilteredCopyPath(const std::string& imagePath, const std::string& beside)
{
    const auto [stem, extension] = splitExtension(std::string(fileNameOf(imagePath)));
    const std::string base = std::string(folderOf(beside)) + stem + " filtered";
    // A name is free only when nothing of an earlier file is left under it: an object file would
    // put its objects over the new image.
    const auto taken = [](const std::string& path) {
        const std::string objects = splitExtension(path).first + ".dox";
        return IsFileExist(path.c_str()) || IsFileExist(objects.c_str()) ||
               (Host() && Host()->FindOpenDocument(path.c_str(), 1));
    };
    std::string path = base + extension;
    for (int n = 2; taken(path); ++n)
        path = base + " " + std::to_string(n) + extension;
    return path;
}

std::string CBlotaraImageDoc::WriteFilteredCopy(double weight)
{
    const std::string source = GetPathName();
    if (GetSize() == 0 || !IsFileExist(source.c_str()))
        return "";
    // A data set's channel files live in its folder, which goes with it: the copy of the shown
    // channel goes beside the data set.
    int reason = 0;
    const bool dataSet = IsZQDSFileEx(source.c_str(), reason) != 0;
    Img* image = dataSet ? GetAt(std::clamp(m_nCurrentChannel, 0, GetSize() - 1)) : GetAt(0);
    ImgInfo info;
    image->getImgInfo(info);
    const std::string imagePath = dataSet ? std::string(info.fileName) : source;
    // A channel's copy is named after the data set and the channel's file.
    const std::string named =
        dataSet ? splitExtension(source).first + " " + std::string(fileNameOf(imagePath)) : imagePath;
    const std::string destination = FilteredCopyPath(named, source);
    const int bytes =
        (info.bitsPerSample.empty() ? 1 : info.bitsPerSample[0] / 8) * std::max(info.samplesPerPixel, 1);
    const CRect whole(0, 0, info.width, info.height);
    if (image->getError() == 0 && !checkDiskSpace(destination, whole, bytes))
        return "";
    bool written = false;
    if (image->getError() == 0) {
        ui::CWaitCursor wait;
        const std::unique_ptr<Img> filtered = imag::ImpulseFilteredCopy(*image, weight);
        written = filtered && filtered->WriteToFile(destination, 0, 0, info.width, info.height, 0) != 0;
    }
    if (!written) {
        AfxMessageBox(os::format(kUnableToSave, destination.c_str()).c_str(), MB_OK);
        return "";
    }

    // The copy's history: the source's, and the filtering with its weight.
    const std::time_t now = std::time(nullptr);
    std::tm when{};
    localtime_r(&now, &when);
    CImageHistoryEntry record = CImageHistory::Split(ChangeRecord(imagePath, "Impulse Filter", when));
    char text[32] = {};
    record.parameter.assign(text, std::to_chars(text, text + sizeof text - 1, weight).ptr);
    CImageHistory log;
    log.Load(imagePath);
    log.Add(CImageHistory::Join(record));
    log.Save(destination);
    return destination;
}
