#include "app/version1Importer.h"

namespace pax {

version1Importer::version1Importer(alertQuestions& questions, loginItems& login,
                                   QString sharedFolder, QString applicationsFolder)
    : m_questions(questions), m_login(login), m_sharedFolder(std::move(sharedFolder)),
      m_applicationsFolder(std::move(applicationsFolder)) {}
bool version1Importer::importVersion1(const QString&, const QString&) {
    return false;
}
void version1Importer::turnOffOldAutoLaunch(const QString&) {}

} // namespace pax
