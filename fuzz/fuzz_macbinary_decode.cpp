// MacBinary streams come from peers: any header and any bytes after it, in chunks of any
// size, must decode without reading or writing outside what was given.
#include "macbinary/MacBinaryStream.h"

#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    pax::MacBinaryStream stream;
    stream.DecodeConstructor(input.left(128));
    stream.SetDecodeDesitination(dir.filePath("decoded"));
    // The byte after the header chooses the chunk size, so boundaries fall everywhere.
    const qint64 piece = input.size() > 128 ? 1 + static_cast<quint8>(input[128]) : 1;
    for (qint64 at = 129; at < input.size(); at += piece) {
        stream.Decode(input.mid(at, piece));
    }
    stream.Close();
    stream.OriginalFileName();
    return 0;
}
