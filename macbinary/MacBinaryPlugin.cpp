// The plug-in's entry point and the functions the host binds to MacBinaryStream's signature
// texts. Each instance's data is one MacBinaryStream.
#include "macbinary/MacBinaryStream.h"
#include "platform/PaxPluginInterface.h"

#include <QFile>

#include <algorithm>
#include <new>
#include <type_traits>

namespace pax {

namespace {

// Set by PaxPluginRegister before the class is registered; the helpers below use it without a null
// check.
const PaxHostServices* services = nullptr; // the host's, for the life of the process

// The host hands over bare storage, which holds a stream only between the default constructor and
// the destructor below.
MacBinaryStream& streamOf(void* self) {
    return *static_cast<MacBinaryStream*>(self);
}

bool kindsAre(const PaxValue* arguments, int32_t count, std::initializer_list<int32_t> kinds) {
    // The count is compared first, so the loop cannot index past the host's array. Kinds must
    // match exactly and in order; nothing is converted.
    if (count != static_cast<int32_t>(kinds.size())) {
        return false;
    }
    int32_t i = 0;
    for (int32_t kind : kinds) {
        if (arguments[i++].kind != kind) {
            return false;
        }
    }
    return true;
}

QString pathOf(const PaxValue& value) {
    int64_t length = 0;
    // A null object or a null path ends as an empty string. The stream takes that as a missing
    // source or destination, or, for a resource fork path, as no separate file.
    const char* path = value.object ? services->folderItemPath(value.object, &length) : nullptr;
    return path ? QFile::decodeName(QByteArray(path, length)) : QString();
}

// The string's bytes without a copy; valid while the argument is.
QByteArray bytesOf(const PaxValue& value) {
    int64_t length = 0;
    const char* bytes = value.object ? services->stringBytes(value.object, &length) : nullptr;
    // The array does not own these bytes, so a receiver that keeps them must copy them, as
    // DecodeConstructor does with its 128 header bytes.
    return bytes ? QByteArray::fromRawData(bytes, length) : QByteArray();
}

// Clamps instead of cutting off high bits: a count of 5000000000 becomes 2147483647, where a plain
// cast would give 705032704. Negative counts stay negative, and the encoder answers those with an
// empty chunk.
qint32 int32Of(const PaxValue& value) {
    return static_cast<qint32>(std::clamp<int64_t>(value.integer, INT32_MIN, INT32_MAX));
}

int32_t integerResult(PaxValue* result, qint64 value) {
    *result = PaxValue{PAX_VALUE_INTEGER, 0, value, nullptr};
    return PAX_OK;
}

int32_t stringResult(PaxValue* result, const QByteArray& bytes) {
    char* room = nullptr;
    // The host allocates the string at its exact size and the bytes are copied into its buffer.
    // When that fails, the result is left untouched.
    PaxObject* string = services->newStringRoom(bytes.size(), &room);
    if (string == nullptr) {
        return PAX_ERROR_FAILED;
    }
    std::copy(bytes.begin(), bytes.end(), room);
    *result = PaxValue{PAX_VALUE_STRING, 0, 0, string};
    return PAX_OK;
}

// Checks the arguments' kinds and runs the body on the instance's stream; no exception may
// leave the plug-in. A body that returns nothing succeeds.
template <typename Body>
int32_t bound(void* self, const PaxValue* a, int32_t n, std::initializer_list<int32_t> kinds,
              Body body) noexcept {
    // Bodies index the arguments freely, so this check has to pass before one runs.
    if (!kindsAre(a, n, kinds)) {
        return PAX_ERROR_ARGUMENTS;
    }
    try {
        // A body without a value needs its own branch, because its result could not be returned as
        // a status. PAX_OK then means only that the call ran; failures of the stream itself are
        // found through LastError().
        if constexpr (std::is_void_v<decltype(body(streamOf(self)))>) {
            body(streamOf(self));
            return PAX_OK;
        } else {
            return body(streamOf(self));
        }
    } catch (...) {
        return PAX_ERROR_FAILED;
    }
}

constexpr int32_t folderItem = PAX_VALUE_FOLDERITEM;
constexpr int32_t string = PAX_VALUE_STRING;
constexpr int32_t integer = PAX_VALUE_INTEGER;

// Keeps the low eight bits, so 0x1234 gives 0x34 and -1 gives 255.
quint8 lowByte(const PaxValue& value) {
    return static_cast<quint8>(value.integer & 0xff);
}

void MacBinaryStream_DefaultConstructor(void* self) {
    // Builds the stream in the host's storage with no file access of its own given, so it works on
    // the machine's real files. One of the constructor methods must still run before it does
    // anything.
    new (self) MacBinaryStream();
}

void MacBinaryStream_Destructor(void* self) {
    // Ends the object without freeing its storage, which belongs to the host. The stream closes
    // itself here, so a decoded file left open still gets its Finder information and comment.
    streamOf(self).~MacBinaryStream();
}

int32_t MacBinaryStream_Constructor(void* self, const PaxValue* a, int32_t n, PaxValue*) {
    return bound(self, a, n, {folderItem},
                 [&](MacBinaryStream& s) { s.EncodeConstructor(pathOf(a[0])); });
}

int32_t MacBinaryStream_Constructor2(void* self, const PaxValue* a, int32_t n, PaxValue*) {
    return bound(self, a, n, {folderItem, folderItem},
                 [&](MacBinaryStream& s) { s.EncodeConstructor(pathOf(a[0]), pathOf(a[1])); });
}

int32_t MacBinaryStream_Constructor3(void* self, const PaxValue* a, int32_t n, PaxValue*) {
    return bound(self, a, n, {folderItem, folderItem, string, string, integer, integer, integer},
                 [&](MacBinaryStream& s) {
                     // Creator comes before type, both in the script signature and in the struct.
                     // The two byte arrays are views of the arguments, which is enough because
                     // EncodeConstructor uses them only during the call.
                     const MacBinaryOverrides overrides{bytesOf(a[2]), bytesOf(a[3]), lowByte(a[4]),
                                                        lowByte(a[5]), lowByte(a[6])};
                     s.EncodeConstructor(pathOf(a[0]), pathOf(a[1]), &overrides);
                 });
}

int32_t MacBinaryStream_DecodeConstructor(void* self, const PaxValue* a, int32_t n, PaxValue*) {
    return bound(self, a, n, {string},
                 [&](MacBinaryStream& s) { s.DecodeConstructor(bytesOf(a[0])); });
}

int32_t MacBinaryStream_SetDecodeDest(void* self, const PaxValue* a, int32_t n, PaxValue*) {
    return bound(self, a, n, {folderItem},
                 [&](MacBinaryStream& s) { s.SetDecodeDesitination(pathOf(a[0])); });
}

int32_t MacBinaryStream_SetDecodeDest2(void* self, const PaxValue* a, int32_t n, PaxValue*) {
    return bound(self, a, n, {folderItem, folderItem},
                 [&](MacBinaryStream& s) { s.SetDecodeDesitination(pathOf(a[0]), pathOf(a[1])); });
}

// The bytes are written to the forks straight from the host's string.
int32_t MacBinaryStream_Decode(void* self, const PaxValue* a, int32_t n, PaxValue*) {
    return bound(self, a, n, {string}, [&](MacBinaryStream& s) {
        int64_t length = 0;
        const char* bytes = services->stringBytes(a[0].object, &length);
        s.Decode(bytes, length);
    });
}

int32_t MacBinaryStream_Close(void* self, const PaxValue* a, int32_t n, PaxValue*) {
    return bound(self, a, n, {}, [](MacBinaryStream& s) { s.Close(); });
}

// The chunk is read straight into the string the host will own.
int32_t MacBinaryStream_Encode(void* self, const PaxValue* a, int32_t n, PaxValue* result) {
    return bound(self, a, n, {integer}, [&](MacBinaryStream& s) {
        const qint32 count = int32Of(a[0]);
        char* room = nullptr;
        // The room has to be asked for before encodeInto, which moves the stream on and so changes
        // the answer. If the allocation fails, nothing has been read yet and the stream stands
        // where it was.
        PaxObject* chunk = services->newStringRoom(s.chunkRoom(count), &room);
        if (chunk == nullptr) {
            return PAX_ERROR_FAILED;
        }
        // The room is an upper bound, so the string is cut to what was written. With 300 data
        // bytes left at the start of the fork and a count of 1000, the room is 427 bytes and the
        // chunk 384.
        services->setStringLength(chunk, s.encodeInto(count, room));
        *result = PaxValue{PAX_VALUE_STRING, 0, 0, chunk};
        return PAX_OK;
    });
}

int32_t MacBinaryStream_LastError(void* self, const PaxValue* a, int32_t n, PaxValue* result) {
    return bound(self, a, n, {},
                 [&](MacBinaryStream& s) { return integerResult(result, s.LastError()); });
}

int32_t MacBinaryStream_EOF(void* self, const PaxValue* a, int32_t n, PaxValue* result) {
    return bound(self, a, n, {}, [&](MacBinaryStream& s) {
        *result = PaxValue{PAX_VALUE_BOOLEAN, 0, s.EndOfFile() ? 1 : 0, nullptr};
        return PAX_OK;
    });
}

int32_t MacBinaryStream_Length(void* self, const PaxValue*, int32_t, PaxValue* result) {
    // Only arithmetic on stored numbers, so it runs without the argument check and exception guard
    // of bound().
    return integerResult(result, streamOf(self).Length());
}

int32_t MacBinaryStream_OriginalFileName(void* self, const PaxValue* a, int32_t n,
                                         PaxValue* result) {
    // Goes through bound(), unlike the integer properties, because building the name allocates
    // memory and may throw.
    return bound(self, a, n, {},
                 [&](MacBinaryStream& s) { return stringResult(result, s.OriginalFileName()); });
}

int32_t MacBinaryStream_OriginalDFLength(void* self, const PaxValue*, int32_t, PaxValue* result) {
    return integerResult(result, streamOf(self).OriginalDFLength());
}

int32_t MacBinaryStream_OriginalRFLength(void* self, const PaxValue*, int32_t, PaxValue* result) {
    return integerResult(result, streamOf(self).OriginalRFLength());
}

// Overloads share a name and differ in their parameter lists. Each function checks the kinds its
// text declares, in the same order, so a change to one side alone makes calls end in
// PAX_ERROR_ARGUMENTS. Encode and Read share one function, as do Decode and Write.
const PaxMethodDefinition methods[] = {
    {"Constructor(source as FolderItem)", MacBinaryStream_Constructor},
    {"Constructor(sourceDF as FolderItem,sourceRF as FolderItem)", MacBinaryStream_Constructor2},
    {"Constructor(sourceDF as FolderItem,sourceRF as FolderItem,macCreator as String,"
     "macType as String,finderFlagsHi as Integer,finderFlagsLow as Integer,"
     "extendedFinderFlags as Integer)",
     MacBinaryStream_Constructor3},
    {"Constructor(macBinaryHeader as String)", MacBinaryStream_DecodeConstructor},
    {"Close()", MacBinaryStream_Close},
    {"Encode(count as Integer) as String", MacBinaryStream_Encode},
    {"Read(count as Integer) as String", MacBinaryStream_Encode},
    {"LastError() as Integer", MacBinaryStream_LastError},
    {"SetDecodeDesitination(dst as FolderItem)", MacBinaryStream_SetDecodeDest},
    {"SetDecodeDesitination(dstDF as FolderItem,dstRF as FolderItem)",
     MacBinaryStream_SetDecodeDest2},
    {"Decode(data as String)", MacBinaryStream_Decode},
    {"Write(data as String)", MacBinaryStream_Decode},
    {"EOF() as Boolean", MacBinaryStream_EOF},
};

const PaxPropertyDefinition properties[] = {
    {"Length", "Integer", MacBinaryStream_Length},
    {"OriginalFileName", "String", MacBinaryStream_OriginalFileName},
    {"OriginalDFLength", "Integer", MacBinaryStream_OriginalDFLength},
    {"OriginalRFLength", "Integer", MacBinaryStream_OriginalRFLength},
};

// The size and alignment describe the storage in which the default constructor places a stream.
// The tables are static, so the pointers given to the host stay valid after registration.
const PaxClassDefinition macBinaryStreamClass = {
    PAX_PLUGIN_INTERFACE_VERSION,
    "MacBinaryStream",
    nullptr,
    "IBinaryStreamReader,IBinaryStreamWriter",
    sizeof(MacBinaryStream),
    alignof(MacBinaryStream),
    MacBinaryStream_DefaultConstructor,
    MacBinaryStream_Destructor,
    methods,
    sizeof(methods) / sizeof(methods[0]),
    properties,
    sizeof(properties) / sizeof(properties[0]),
};

} // namespace
} // namespace pax

extern "C" PAX_MACBINARY_EXPORT int32_t PaxPluginRegister(const PaxHost* host) {
    // Each structSize is tested before later members of that struct are read, so a host with a
    // shorter table is turned away without reading past its end. Larger tables pass.
    if (host == nullptr || host->structSize < sizeof(PaxHost) || host->services == nullptr ||
        host->services->structSize < sizeof(PaxHostServices) ||
        !paxPluginVersionAccepts(host->interfaceVersion, PAX_PLUGIN_INTERFACE_VERSION)) {
        return PAX_ERROR_VERSION;
    }
    // Stored before registering, so the methods find it set from the moment the host knows the
    // class.
    pax::services = host->services;
    return host->registerClass(host->context, &pax::macBinaryStreamClass);
}
