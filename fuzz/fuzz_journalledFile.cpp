// Reads arbitrary bytes as a journalled settings file (whole table, appended changes, removal
// markers, a cut-off end). Whatever it held, a change saved after the load must read back as the
// table in memory, order and spelling included.

#include "core/hashStuff.h"
#include "storage/fileHash.h"
#include "tests/support/typedLineRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// Reads the table without handing objects out, so the saves look only at what changed.
class journalledStore : public pax::fileHash {
public:
    explicit journalledStore(const QString& file) : fileHash(file) { setJournalled(true); }
    QString listing() const {
        QString text;
        for (qsizetype i = 0; i < theHash().count(); ++i) {
            pax::hashStuff::serializePair(text, theHash().keyAt(i), theHash().valueAt(i));
        }
        return text;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pax;
    static const auto factory = testing::registerTypedLineRecords({"rec"});
    static QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("users");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::abort();
        }
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    journalledStore changed(path);
    changed.load();
    if (changed.len() > 0) {
        changed.deleteKey(changed.nthKey(0));
    }
    changed.set(QStringLiteral("added"), qint32(1));
    if (!changed.save()) {
        std::abort();
    }
    journalledStore reread(path);
    reread.load();
    if (reread.listing() != changed.listing()) {
        std::abort();
    }
    return 0;
}
