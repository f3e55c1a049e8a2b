#pragma once

#include <QtGlobal>

namespace pax {

// Result codes of the Mac file calls, numbered as the Mac File Manager numbers them so that
// callers that pass them on (the MacBinary codec's LastError) report what a Mac would report.
namespace macResult {
constexpr qint32 noErr = 0;
constexpr qint32 dskFulErr = -34;
constexpr qint32 ioErr = -36;
constexpr qint32 eofErr = -39;
constexpr qint32 fnfErr = -43;
constexpr qint32 dupFNErr = -48;
constexpr qint32 paramErr = -50;
constexpr qint32 rfNumErr = -51;
constexpr qint32 permErr = -54;

// The code for the errno of a failed system call.
qint32 fromErrno(int error);
} // namespace macResult

} // namespace pax
