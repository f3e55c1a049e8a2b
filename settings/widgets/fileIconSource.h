#pragma once

#include <QIcon>
#include <QString>

namespace pax {

// Where a file's icon comes from: the desktop's icon theme in the program, a fixed picture in
// tests.
class fileIconSource {
public:
    virtual ~fileIconSource() = default;
    // A null icon when there is none.
    virtual QIcon iconFor(const QString& file) const = 0;
};

// The icon the desktop shows for the file's kind (needs a running QGuiApplication).
class themeFileIcons : public fileIconSource {
public:
    QIcon iconFor(const QString& file) const override;
};

} // namespace pax
