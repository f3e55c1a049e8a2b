#pragma once

#include "platform/Files.h"
#include "platform/loginItems.h"

#include <QString>

#include <memory>

namespace pax {

// Login items as a freedesktop autostart entry "paxtell.desktop" in one autostart folder. The
// entry starts the quoted program path with atLoginArgument; removing it touches the entry only
// when it starts that same program (with or without arguments, as earlier versions wrote it).
class xdgAutostartItems : public loginItems {
public:
    explicit xdgAutostartItems(const QString& autostartFolder,
                               std::shared_ptr<Files> files = defaultFiles())
        : m_folder(autostartFolder), m_files(std::move(files)) {}

    // The user's folder ($XDG_CONFIG_HOME/autostart); null when there is no config folder.
    static std::unique_ptr<xdgAutostartItems> forCurrentUser();

    // An entry that holds the same text already is not written again.
    bool addFile(const QString& applicationFile) override;
    bool removeFile(const QString& applicationFile) override;

    QString entryPath() const;

private:
    QString m_folder;
    std::shared_ptr<Files> m_files;
};

} // namespace pax
