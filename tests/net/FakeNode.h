#pragma once

// Stand-ins for the node and the application as the message and connection layer sees them.
// Header-only so the fuzz targets can use them too.

#include "net/TQencryptionStandard.h"
#include "net/TQnodeClient.h"
#include "net/TQnodeServices.h"

#include <QStringList>

#include <memory>

namespace pax::testing {

// Makes "std" crypters keyed by netPass, as the application does; any other type is unknown.
class FakeNodeClient : public TQnodeClient {
public:
    std::shared_ptr<TQencryption> TQnodeClientMakeCrypter(const QString& type,
                                                          QString& error) override {
        askedTypes.append(type);
        if (type == QStringLiteral("std")) {
            return std::make_shared<TQencryptionStandard>(netPass);
        }
        error = giveNoReason ? QString() : QStringLiteral("unknown encryption type");
        return nullptr;
    }

    QString netPass = QStringLiteral("workgroup secret");
    bool giveNoReason = false;
    QStringList askedTypes;
};

class FakeNode : public TQnodeServices {
public:
    QString myname() const override { return name; }
    QString version() const override { return programVersion; }
    QString myFlags() const override { return flags; }
    qint32 port() const override { return nodePort; }
    QString attachmentsFolder() const override { return attachments; }
    std::shared_ptr<TQencryption> crypter() const override { return nodeCrypter; }
    void setCrypter(std::shared_ptr<TQencryption> crypter) override {
        nodeCrypter = std::move(crypter);
    }
    TQnodeClient* nodeClient() const override { return client; }

    QString name = QStringLiteral("Ann");
    QString programVersion = QStringLiteral("2.1");
    QString flags = QStringLiteral("s");
    qint32 nodePort = 23142;
    QString attachments;
    std::shared_ptr<TQencryption> nodeCrypter;
    TQnodeClient* client = nullptr;
};

} // namespace pax::testing
