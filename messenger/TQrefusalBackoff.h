#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace pax {

// Recipients whose node refused a message: each is tried again only after a wait that starts at
// firstWait seconds and doubles with every further refusal up to maxWait, or once it is seen
// on-line again. A busy node (one that sheds load) is tried again within seconds: its wait starts
// at firstBusyWait and doubles up to maxBusyWait. Keyed by message id and name, letter case
// ignored; times are UTC seconds.
class TQrefusalBackoff {
public:
    static constexpr qint64 firstWait = 60;
    static constexpr qint64 maxWait = 900;
    static constexpr qint64 firstBusyWait = 2;
    static constexpr qint64 maxBusyWait = 30;

    void refused(const QString& messageID, const QString& name, qint64 now);
    void busy(const QString& messageID, const QString& name, qint64 now);
    // Whether the recipient still waits out a refusal.
    bool isWaiting(const QString& messageID, const QString& name, qint64 now) const;
    // The waits of the name end now; the next refusal still doubles the wait.
    void endWaitsOf(const QString& name);
    void forget(const QString& messageID, const QString& name);
    void forgetMessage(const QString& messageID);
    // The (message id, name) pairs whose wait has ended.
    QList<std::pair<QString, QString>> due(qint64 now) const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    // Seconds the recipient waits after its last refusal; 0 when it has none.
    qint64 waitOf(const QString& messageID, const QString& name) const;

private:
    struct Entry {
        QString messageID;
        QString name;
        qint64 nextTry = 0;
        qint64 wait = 0;
    };
    static QString keyOf(const QString& messageID, const QString& name);
    void wait(const QString& messageID, const QString& name, qint64 now, qint64 first, qint64 max);

    QHash<QString, Entry> m_entries;
};

} // namespace pax
