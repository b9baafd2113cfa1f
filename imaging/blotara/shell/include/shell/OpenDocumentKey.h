// shell/OpenDocumentKey.h -- how the program tells that a file is already open: paths compare
// without regard to ASCII case, and a data set is compared through its channel folder, so that a
// data set matches itself and a gel matches the data set that shows it as a channel.
#pragma once

#include <string>
#include <string_view>

class OpenDocumentKey {
public:
    /// The key of the path looked for.
    explicit OpenDocumentKey(std::string_view path) : m_target(documentKey(path)) { }

    /// The path in lower case (ASCII letters only, so multibyte names stay intact); for a data-set
    /// file its channel folder in lower case.
    static std::string documentKey(std::string_view path);
    static std::string lower(std::string_view path);

    /// An open document with this path has the file.
    bool matchesDocument(std::string_view documentPath) const
    {
        return documentKey(documentPath) == m_target;
    }
    /// A channel image of an open document with this path has the file.
    bool matchesChannel(std::string_view channelPath) const { return lower(channelPath) == m_target; }

    const std::string& target() const { return m_target; }

private:
    std::string m_target;
};
