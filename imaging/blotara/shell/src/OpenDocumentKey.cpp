// OpenDocumentKey.cpp -- lower-cased keys of open files, data sets by their channel folder.
#include "shell/OpenDocumentKey.h"

#include <imag/DataSet.h>

std::string OpenDocumentKey::lower(std::string_view path)
{
    std::string key(path);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

std::string OpenDocumentKey::documentKey(std::string_view path)
{
    const std::string text(path);
    if (!text.empty() && IsZQDSFile(text.c_str())) {
        char folder[DS_MAX_PATH] = {};
        // A folder that filled the buffer may have been cut: the path is compared as it stands
        // rather than by a cut name that could equal another's.
        if (getDSDIRFullPath(text.c_str(), folder) < DS_MAX_PATH - 1)
            return lower(folder);
    }
    return lower(text);
}
