// The plug-in's entry point and the functions the host binds to MacBinaryStream's signature
// texts. Each instance's data is one MacBinaryStream.
#include "macbinary/MacBinaryStream.h"
#include "platform/PaxPluginInterface.h"

#include <QFile>

#include <algorithm>
#include <new>

namespace pax {

namespace {

const PaxHostServices* services = nullptr; // the host's, for the life of the process

MacBinaryStream& streamOf(void* self) {
    return *static_cast<MacBinaryStream*>(self);
}

bool kindsAre(const PaxValue* arguments, int32_t count, std::initializer_list<int32_t> kinds) {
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
    const char* path = value.object ? services->folderItemPath(value.object, &length) : nullptr;
    return path ? QFile::decodeName(QByteArray(path, length)) : QString();
}

// The string's bytes without a copy; valid while the argument is.
QByteArray bytesOf(const PaxValue& value) {
    int64_t length = 0;
    const char* bytes = value.object ? services->stringBytes(value.object, &length) : nullptr;
    return bytes ? QByteArray::fromRawData(bytes, length) : QByteArray();
}

qint32 int32Of(const PaxValue& value) {
    return static_cast<qint32>(std::clamp<int64_t>(value.integer, INT32_MIN, INT32_MAX));
}

int32_t integerResult(PaxValue* result, qint64 value) {
    *result = PaxValue{PAX_VALUE_INTEGER, 0, value, nullptr};
    return PAX_OK;
}

int32_t stringResult(PaxValue* result, const QByteArray& bytes) {
    char* room = nullptr;
    PaxObject* string = services->newStringRoom(bytes.size(), &room);
    if (string == nullptr) {
        return PAX_ERROR_FAILED;
    }
    std::copy(bytes.begin(), bytes.end(), room);
    *result = PaxValue{PAX_VALUE_STRING, 0, 0, string};
    return PAX_OK;
}

// Runs a method body; no exception may leave the plug-in.
template <typename Body>
int32_t guarded(Body body) noexcept {
    try {
        return body();
    } catch (...) {
        return PAX_ERROR_FAILED;
    }
}

void MacBinaryStream_DefaultConstructor(void* self) {
    new (self) MacBinaryStream();
}

void MacBinaryStream_Destructor(void* self) {
    streamOf(self).~MacBinaryStream();
}

int32_t MacBinaryStream_Constructor(void* self, const PaxValue* a, int32_t n, PaxValue*) {
    if (!kindsAre(a, n, {PAX_VALUE_FOLDERITEM})) {
        return PAX_ERROR_ARGUMENTS;
    }
    return guarded([&] {
        streamOf(self).EncodeConstructor(pathOf(a[0]));
        return PAX_OK;
    });
}

int32_t MacBinaryStream_Constructor2(void* self, const PaxValue* a, int32_t n, PaxValue*) {
    if (!kindsAre(a, n, {PAX_VALUE_FOLDERITEM, PAX_VALUE_FOLDERITEM})) {
        return PAX_ERROR_ARGUMENTS;
    }
    return guarded([&] {
        streamOf(self).EncodeConstructor(pathOf(a[0]), pathOf(a[1]));
        return PAX_OK;
    });
}

int32_t MacBinaryStream_Constructor3(void* self, const PaxValue* a, int32_t n, PaxValue*) {
    if (!kindsAre(a, n,
                  {PAX_VALUE_FOLDERITEM, PAX_VALUE_FOLDERITEM, PAX_VALUE_STRING, PAX_VALUE_STRING,
                   PAX_VALUE_INTEGER, PAX_VALUE_INTEGER, PAX_VALUE_INTEGER})) {
        return PAX_ERROR_ARGUMENTS;
    }
    return guarded([&] {
        const MacBinaryOverrides overrides{
            bytesOf(a[2]), bytesOf(a[3]), static_cast<quint8>(a[4].integer & 0xff),
            static_cast<quint8>(a[5].integer & 0xff), static_cast<quint8>(a[6].integer & 0xff)};
        streamOf(self).EncodeConstructor(pathOf(a[0]), pathOf(a[1]), &overrides);
        return PAX_OK;
    });
}

int32_t MacBinaryStream_Close(void* self, const PaxValue*, int32_t n, PaxValue*) {
    if (n != 0) {
        return PAX_ERROR_ARGUMENTS;
    }
    return guarded([&] {
        streamOf(self).Close();
        return PAX_OK;
    });
}

// The chunk is read straight into the string the host will own.
int32_t MacBinaryStream_Encode(void* self, const PaxValue* a, int32_t n, PaxValue* result) {
    if (!kindsAre(a, n, {PAX_VALUE_INTEGER})) {
        return PAX_ERROR_ARGUMENTS;
    }
    return guarded([&] {
        MacBinaryStream& stream = streamOf(self);
        const qint32 count = int32Of(a[0]);
        char* room = nullptr;
        PaxObject* chunk = services->newStringRoom(stream.chunkRoom(count), &room);
        if (chunk == nullptr) {
            return PAX_ERROR_FAILED;
        }
        services->setStringLength(chunk, stream.encodeInto(count, room));
        *result = PaxValue{PAX_VALUE_STRING, 0, 0, chunk};
        return PAX_OK;
    });
}

int32_t MacBinaryStream_LastError(void* self, const PaxValue*, int32_t n, PaxValue* result) {
    return n == 0 ? integerResult(result, streamOf(self).LastError()) : PAX_ERROR_ARGUMENTS;
}

int32_t MacBinaryStream_EOF(void* self, const PaxValue*, int32_t n, PaxValue* result) {
    if (n != 0) {
        return PAX_ERROR_ARGUMENTS;
    }
    *result = PaxValue{PAX_VALUE_BOOLEAN, 0, streamOf(self).EndOfFile() ? 1 : 0, nullptr};
    return PAX_OK;
}

int32_t MacBinaryStream_Length(void* self, const PaxValue*, int32_t, PaxValue* result) {
    return integerResult(result, streamOf(self).Length());
}

int32_t MacBinaryStream_OriginalFileName(void* self, const PaxValue*, int32_t, PaxValue* result) {
    return guarded([&] { return stringResult(result, streamOf(self).OriginalFileName()); });
}

int32_t MacBinaryStream_OriginalDFLength(void* self, const PaxValue*, int32_t, PaxValue* result) {
    return integerResult(result, streamOf(self).OriginalDFLength());
}

int32_t MacBinaryStream_OriginalRFLength(void* self, const PaxValue*, int32_t, PaxValue* result) {
    return integerResult(result, streamOf(self).OriginalRFLength());
}

const PaxMethodDefinition methods[] = {
    {"Constructor(source as FolderItem)", MacBinaryStream_Constructor},
    {"Constructor(sourceDF as FolderItem,sourceRF as FolderItem)", MacBinaryStream_Constructor2},
    {"Constructor(sourceDF as FolderItem,sourceRF as FolderItem,macCreator as String,"
     "macType as String,finderFlagsHi as Integer,finderFlagsLow as Integer,"
     "extendedFinderFlags as Integer)",
     MacBinaryStream_Constructor3},
    {"Close()", MacBinaryStream_Close},
    {"Encode(count as Integer) as String", MacBinaryStream_Encode},
    {"Read(count as Integer) as String", MacBinaryStream_Encode},
    {"LastError() as Integer", MacBinaryStream_LastError},
    {"EOF() as Boolean", MacBinaryStream_EOF},
};

const PaxPropertyDefinition properties[] = {
    {"Length", "Integer", MacBinaryStream_Length},
    {"OriginalFileName", "String", MacBinaryStream_OriginalFileName},
    {"OriginalDFLength", "Integer", MacBinaryStream_OriginalDFLength},
    {"OriginalRFLength", "Integer", MacBinaryStream_OriginalRFLength},
};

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
    if (host == nullptr || host->structSize < sizeof(PaxHost) || host->services == nullptr ||
        host->services->structSize < sizeof(PaxHostServices) ||
        !paxPluginVersionAccepts(host->interfaceVersion, PAX_PLUGIN_INTERFACE_VERSION)) {
        return PAX_ERROR_VERSION;
    }
    pax::services = host->services;
    return host->registerClass(host->context, &pax::macBinaryStreamClass);
}
