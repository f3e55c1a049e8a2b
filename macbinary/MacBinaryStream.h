#pragma once

#include "macbinary/MacBinaryHeader.h"
#include "platform/macfile/MacFiles.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace pax {

// Type, creator and Finder flag bytes that replace the source file's own in the header.
struct MacBinaryOverrides {
    QByteArray creator; // used when at least 4 bytes long
    QByteArray type;    // likewise
    quint8 flagsHigh = 0;
    quint8 flagsLow = 0;
    quint8 extendedFlags = 0;
};

// Encodes one Mac file (both forks, Finder information, dates, comment) into a MacBinary III
// stream handed out in chunks, or decodes such a stream fed in chunks back into a file
// (macBinaryFormat.md). A stream serves one direction and one file; it reports failures only
// through LastError(). Destruction closes it.
class PAX_MACBINARY_EXPORT MacBinaryStream {
public:
    // The codec's own error codes; other codes are file results passed on (macResult).
    static constexpr qint32 headerTooShort = -1000;
    static constexpr qint32 noSource = -1001;
    static constexpr qint32 forkTooLarge = -1002;
    static constexpr qint32 noDestination = -1003;
    static constexpr qint32 destinationInUse = -1004;
    static constexpr qint32 headerRefused = -1005;

    // A stream that does nothing until a constructor method runs. `files` must outlive the
    // stream; null means the real files of this machine.
    explicit MacBinaryStream(MacFiles* files = nullptr);
    ~MacBinaryStream();
    MacBinaryStream(const MacBinaryStream&) = delete;
    MacBinaryStream& operator=(const MacBinaryStream&) = delete;

    // Encoder of `source`; its resource fork is the data fork of `sourceRF` when that is not
    // empty. An empty source gives noSource. Only the first constructor method counts.
    void EncodeConstructor(const QString& source, const QString& sourceRF = QString(),
                           const MacBinaryOverrides* overrides = nullptr);

    // Decoder of the stream whose first 128 bytes `macBinaryHeader` begins with. A header that
    // is short (headerTooShort) or not accepted (headerRefused) leaves a stream that does
    // nothing.
    void DecodeConstructor(const QByteArray& macBinaryHeader);
    // Where the decoded file goes, created when missing; the resource fork goes into the data
    // fork of `dstRF` when that is not empty. The file's name in the header is never used.
    void SetDecodeDesitination(const QString& dst, const QString& dstRF = QString());
    // The stream's next bytes after the header, in chunks of any size.
    void Decode(const char* bytes, qint64 length);
    void Decode(const QByteArray& data) { Decode(data.constData(), data.size()); }
    void Write(const QByteArray& data) { Decode(data); }

    // Finishes a decoded file (Finder information, dates, comment, permissions) and closes
    // the forks; LastError() then gives the last close's result. A second Close does nothing.
    void Close();
    // The next chunk: the header alone, then at most `count` fork bytes with the fork's padding
    // after its last ones, then the comment section; empty once done or when count < 1.
    QByteArray Encode(qint32 count);
    QByteArray Read(qint32 count) { return Encode(count); }
    qint32 LastError() const { return m_d.lastError; }
    // EOF() of the stream (EOF itself is the C library's macro).
    bool EndOfFile() const;

    qint64 Length() const;
    QByteArray OriginalFileName() const;
    qint64 OriginalDFLength() const { return m_d.dataLength; }
    qint64 OriginalRFLength() const { return m_d.resLength; }

    // Encode() in two halves, for callers that bring their own buffer: chunkRoom(count) is
    // how many bytes encodeInto(count, room) may write; it returns how many it wrote.
    qint64 chunkRoom(qint32 count) const;
    qint64 encodeInto(qint32 count, char* room);

private:
    enum class EncodeStep { Header, DataFork, ResourceFork, Comment, Done };
    enum class DecodeStep { DataFork, ResourceFork, Comment, Done };

    struct MacBinaryData {
        bool decoding = false;
        bool forksOpen = false;
        std::unique_ptr<OpenFork> dataForkRef;
        std::unique_ptr<OpenFork> resForkRef;
        qint32 lastError = 0;
        QByteArray header; // empty until a constructor makes it
        QByteArray comment;
        qint64 dataLength = 0;
        qint64 resLength = 0;
        qint64 commentLength = 0;
        qint64 sectionPos = 0;
        qint64 paddedDataLength = 0;
        qint64 paddedResLength = 0;
        EncodeStep encodeStep = EncodeStep::Done;
        DecodeStep decodeStep = DecodeStep::Done;
        bool forkFailed = false; // a fork read stopped before the fork's end
        QString destination;
        QString destResRef;
        bool destPrepared = false;
    };

    void fillHeader(const QString& source, const MacBinaryOverrides* overrides);
    bool openSourceForks(const QString& source, const QString& sourceRF);
    qint64 openSourceFork(const QString& path, Fork which, std::unique_ptr<OpenFork>* fork);
    void readSourceComment(const QString& source);
    void refuse(qint32 error);
    EncodeStep firstSectionAfter(EncodeStep step) const;

    qint64 EncodingStepHeader(char* room);
    qint64 EncodingStepFork(OpenFork* fork, qint64* remaining, qint32 count, char* room);
    qint64 EncodingStepComment(char* room);
    void closeForks();

    qint32 prepareDestination(const QString& path, quint32 type, quint32 creator);
    DecodeStep firstSectionFrom(DecodeStep step) const;
    qint64 DecodingFork(OpenFork* fork, qint64 length, qint64 padded, const char* bytes,
                        qint64 count, DecodeStep next);
    qint64 DecodingStepComment(const char* bytes, qint64 count);
    void finishDestination();

    MacFiles& m_files;
    bool m_constructed = false;
    MacBinaryData m_d;
};

} // namespace pax
