#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <memory>

namespace pax {

// The program's own sound and pictures, read from a resource root (the compiled-in resources in
// the program, a folder in tests) on first use and kept for the run: every call gives the same
// object. A missing picture gives null and is looked for again at the next call; the sound is
// looked for once only.
class bundleResources {
public:
    // root: a folder or a Qt resource path (":/resources"). soundFolder: a private folder where
    // the built-in sound is written once as a file, for players that play files.
    bundleResources(QString root, QString soundFolder);

    // The program's icon "paxtell.png" under root, read at each call; null when it is missing.
    static QImage programIcon(const QString& root);
    // The icon with a red dot in its corner, as a badge asks for the user's attention; null for
    // a null icon.
    static QImage markedForAttention(const QImage& icon);

    // The path of the built-in status-change sound's file; empty when there is none.
    QString PaxtellStatusChange();

    // White is transparent in the first three.
    std::shared_ptr<const QImage> logoBig();
    std::shared_ptr<const QImage> logoSmall();
    std::shared_ptr<const QImage> Iconlock();
    std::shared_ptr<const QImage> AboutBox();
    std::shared_ptr<const QImage> destOn();
    std::shared_ptr<const QImage> destOff();
    std::shared_ptr<const QImage> destDash();

private:
    enum class picture { logoBig, logoSmall, Iconlock, AboutBox, destOn, destOff, destDash };
    std::shared_ptr<const QImage> cached(picture which);
    QString writeSoundFile() const;

    QString m_root;
    QString m_soundFolder;
    std::array<std::shared_ptr<const QImage>, 7> m_pictures;
    bool m_soundLooked = false;
    QString m_soundPath;
};

} // namespace pax
