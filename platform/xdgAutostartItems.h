#pragma once

#include "platform/Files.h"
#include "platform/loginItems.h"

#include <QString>

#include <memory>

namespace pax {

// Login items as a freedesktop autostart entry "paxtell.desktop" in one autostart folder. The
// entry's command is only the quoted program path; removing it touches the entry only when it
// names that same program.
class xdgAutostartItems : public loginItems {
public:
    explicit xdgAutostartItems(const QString& autostartFolder,
                               std::shared_ptr<Files> files = defaultFiles())
        : m_folder(autostartFolder), m_files(std::move(files)) {}

    // The user's folder ($XDG_CONFIG_HOME/autostart); null when there is no config folder.
    static std::unique_ptr<xdgAutostartItems> forCurrentUser();

    bool addFile(const QString& applicationFile) override;
    bool removeFile(const QString& applicationFile) override;

    QString entryPath() const;
    // The Exec value that starts the program, escaped for the entry file; empty for a path that
    // is not absolute or holds control characters.
    static QString execValue(const QString& applicationFile);

private:
    QString m_folder;
    std::shared_ptr<Files> m_files;
};

} // namespace pax
