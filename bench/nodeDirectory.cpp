// Cost of the directory of users at the size of a large workgroup: loading the directory file,
// merging one sighting of a known user, and saving the whole file (temporary file, flush and
// rename included).

#include "net/TQserializableFactory.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "tests/net/FakeNode.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace pax {
namespace {

QString userName(qint64 i) {
    return QStringLiteral("User %1").arg(i);
}

// A directory of range(0) users with roster data, as a running node keeps it.
class Workgroup {
public:
    explicit Workgroup(qint64 users) {
        m_node.name = QStringLiteral("Oli");
        static const auto factory = TQNinitializeNetworking(nullptr);
        TQdestination::registerCreator(*factory);
        directory = open();
        for (qint64 i = 0; i < users; ++i) {
            directory->addTCPIP(userName(i),
                                QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250), true,
                                QString(), QStringLiteral("2.0.1"), QString(), true);
            directory->changeDataNoRefreshSave(userName(i), QStringLiteral("+t"),
                                               QStringLiteral("In"), QStringLiteral("1700000000"));
            directory->changeDataNoRefreshSave(userName(i), QStringLiteral("+n"),
                                               QStringLiteral("back at three"), QString());
        }
        directory->save();
    }

    std::unique_ptr<TQdestinationList> open() const {
        const QDir dir(m_folder.path());
        return std::make_unique<TQdestinationList>(
            dir.filePath("users"), dir.filePath("deleted names"), dir.filePath("notes"), &m_node);
    }

    std::unique_ptr<TQdestinationList> directory;

private:
    QTemporaryDir m_folder;
    testing::FakeNode m_node;
};

void loadDirectory(benchmark::State& state) {
    const Workgroup group(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(group.open());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(loadDirectory)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A known user seen again, as every received message and ping reply merges its sender.
void mergeSighting(benchmark::State& state) {
    Workgroup group(state.range(0));
    const QString name = userName(state.range(0) / 2);
    bool available = false;
    for (auto _ : state) {
        group.directory->addTCPIP(name, QStringLiteral("127.0.1.1"), available, QString(),
                                  QStringLiteral("2.0.1"), QString(), true);
        available = !available;
    }
}
BENCHMARK(mergeSighting)->Arg(1000)->Unit(benchmark::kMicrosecond);

void saveDirectory(benchmark::State& state) {
    Workgroup group(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(group.directory->save());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(saveDirectory)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pax
