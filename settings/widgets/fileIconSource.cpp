/*
 * Looks up icons by path through Qt's file icon provider.
 */
#include "settings/widgets/fileIconSource.h"

#include <QFileIconProvider>
#include <QFileInfo>

namespace pax {

QIcon themeFileIcons::iconFor(const QString& file) const {
    return QFileIconProvider().icon(QFileInfo(file));
}

} // namespace pax
