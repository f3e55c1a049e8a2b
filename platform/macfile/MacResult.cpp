/*
 * Folds errno values into the few codes callers know, with ioErr for the rest. Zero also gives
 * ioErr, so a failed call is never reported as noErr.
 */
#include "platform/macfile/MacResult.h"

#include <cerrno>

namespace pax::macResult {

qint32 fromErrno(int error) {
    switch (error) {
    case 0:
        return ioErr; // a failure that left no reason behind
    case ENOENT:
    case ENOTDIR:
        return fnfErr;
    case EEXIST:
        return dupFNErr;
    case EACCES:
    case EPERM:
    case EROFS:
        return permErr;
    case ENOSPC:
    case EDQUOT:
        return dskFulErr;
    case EINVAL:
    case EISDIR:
    case ENAMETOOLONG:
        return paramErr;
    default:
        return ioErr;
    }
}

} // namespace pax::macResult
