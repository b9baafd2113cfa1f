// FileException.cpp -- maps the system's error numbers to the causes of a file exception.
#include <sampleio/FileException.h>

#include <cerrno>
#include <utility>

// Groups system error numbers into a smaller set of file exception causes and pairs the cause with
// a file name. Several numbers share one cause, so the original number cannot be recovered from
// the result.
int CFileException::causeFromErrno(int err)
{
    switch (err) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case ESPIPE:
    case EOVERFLOW:
        return badSeek;
    case EIO:
        return hardIO;
    case ETXTBSY:
    case EBUSY:
        return sharingViolation;
    case EDEADLK:
    case ENOLCK:
        return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    // Unlisted numbers still count as failures; only 0 maps to none, which CErrorCode::SetError
    // ignores.
    default:
        return genericException;
    }
}

CFileException CFileException::fromErrno(int err, std::string fileName)
{
    return CFileException{causeFromErrno(err), std::move(fileName)};
}
