/* The C interface between the program and its plug-ins (pluginInterface.md). Plain C, so a
 * plug-in can be built by any compiler; every struct begins with its size or a version so it
 * can grow at its end. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Major version in the high 16 bits, minor in the low 16. A side accepts the other when the
 * majors are equal and the provider's minor is at least the one the user was built with. */
#define PAX_PLUGIN_INTERFACE_VERSION 0x00010000u
#define PAX_PLUGIN_ENTRY_NAME "PaxPluginRegister"

static inline int paxPluginVersionAccepts(uint32_t provided, uint32_t builtWith) {
    return (provided >> 16) == (builtWith >> 16) && (provided & 0xffffu) >= (builtWith & 0xffffu);
}

/* Results of the entry point, of registerClass and of methods. */
#define PAX_OK 0
#define PAX_ERROR_VERSION (-1)
#define PAX_ERROR_DEFINITION (-2)
#define PAX_ERROR_ARGUMENTS (-3)
#define PAX_ERROR_FAILED (-4)

/* A host object: a string of bytes or a file. Opaque to plug-ins. */
typedef struct PaxObject PaxObject;

enum PaxValueKind {
    PAX_VALUE_NONE = 0,
    PAX_VALUE_INTEGER = 1,   /* integer */
    PAX_VALUE_BOOLEAN = 2,   /* integer, 0 or 1 */
    PAX_VALUE_STRING = 3,    /* object, never null */
    PAX_VALUE_FOLDERITEM = 4 /* object, null for nil */
};

/* One argument or result. Argument objects belong to the host for the call; a result object
 * made by the plug-in passes to the host. */
typedef struct PaxValue {
    int32_t kind;
    int32_t reserved;
    int64_t integer;
    PaxObject* object;
} PaxValue;

/* What the host offers plug-ins for the life of the process. */
typedef struct PaxHostServices {
    uint32_t structSize;
    /* A new string with room for capacity bytes, written through *bytes; its length is
     * capacity until setStringLength shortens it. */
    PaxObject* (*newStringRoom)(int64_t capacity, char** bytes);
    void (*setStringLength)(PaxObject* string, int64_t length);
    const char* (*stringBytes)(const PaxObject* string, int64_t* length);
    /* The file's absolute path in the file system's encoding; null for a non-file object. */
    const char* (*folderItemPath)(const PaxObject* folderItem, int64_t* length);
} PaxHostServices;

/* A method or a property getter. self is the instance's data (instanceSize bytes). */
typedef int32_t (*PaxMethod)(void* self, const PaxValue* arguments, int32_t argumentCount,
                             PaxValue* result);

typedef struct PaxMethodDefinition {
    const char* signature; /* e.g. "Encode(count as Integer) as String"; bound letter for letter */
    PaxMethod function;
} PaxMethodDefinition;

typedef struct PaxPropertyDefinition {
    const char* name;
    const char* type; /* "Integer", "Boolean", "String" or "FolderItem" */
    PaxMethod getter; /* read-only properties only */
} PaxPropertyDefinition;

typedef struct PaxClassDefinition {
    uint32_t interfaceVersion; /* PAX_PLUGIN_INTERFACE_VERSION the plug-in was built with */
    const char* name;
    const char* superclass; /* null: none */
    const char* interfaces; /* comma-separated, may be empty */
    uint32_t instanceSize;
    uint32_t instanceAlignment;
    void (*construct)(void* self); /* runs for every new instance, before any Constructor */
    void (*destruct)(void* self);
    const PaxMethodDefinition* methods;
    uint32_t methodCount;
    const PaxPropertyDefinition* properties;
    uint32_t propertyCount;
} PaxClassDefinition;

/* Given to the entry point; valid only during that call, except services. */
typedef struct PaxHost {
    uint32_t interfaceVersion;
    uint32_t structSize;
    const PaxHostServices* services;
    void* context;
    /* The host copies what it needs from the definition. */
    int32_t (*registerClass)(void* context, const PaxClassDefinition* definition);
} PaxHost;

/* The one symbol a plug-in exports, named PAX_PLUGIN_ENTRY_NAME. */
typedef int32_t (*PaxPluginEntry)(const PaxHost* host);

#ifdef __cplusplus
}
#endif
