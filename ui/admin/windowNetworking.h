#pragma once

#include "controls/editFieldUndoableKeyChecker.h"
#include "core/aHash.h"
#include "settings/widgets/winStateWindow.h"

#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace pax {

class hash;
class windowNetworkingContext;

// "Networking": the port this node listens on, the ways peers are searched for, the server role
// and direct-to-server sending. The controls record the user's changes in a working copy that
// only OK applies to the network settings, in one step; Cancel and the close box drop it.
// Settings without a control (the pass phrase among them) are never shown: only Factory
// Defaults puts them into the working copy. Closing deletes the window.
class windowNetworking : public winStateWindow {
public:
    static constexpr int kWidth = 332;
    static constexpr int kHeight = 248;

    // Built and filled from the stored settings at once, invisible. The context must outlive it.
    explicit windowNetworking(windowNetworkingContext& context, QWidget* parent = nullptr);

    // The window kept in holder while it is open, else a new one kept there; shown and raised
    // either way, so an open window keeps its edits.
    static windowNetworking& shared(QPointer<windowNetworking>& holder,
                                    windowNetworkingContext& context);

    void Event_Open();
    // Fills the controls and the three scan copies from table, recording nothing.
    void setup(const hash& table);
    // Edit Scan List exactly while TCP/IP scanning is ticked.
    void buttonEnable();
    // Runs the scan list editor on the window's copies; its OK records all three.
    void doEditIPscanList();

    void listenPort_txt_Open();
    void listenPort_txt_TextChange();
    void useUDPscanning_chk_Action();
    void useIPscanning_chk_Action();
    void editScanList_but_Action();
    void Bonjour_chk_Open();
    void Bonjour_chk_Action();
    void server_chk_Action();
    void directToServer_chk_Action();
    void factory_but_Action();
    void ok_but_Action();
    void cancel_but_Action();

    const aHash& changes() const { return m_changes; }
    const QString& IPscanRangeList() const { return m_IPscanRangeList; }
    qint32 IPscanTimeout() const { return m_IPscanTimeout; }
    qint32 IPscanMaxConn() const { return m_IPscanMaxConn; }

    editFieldUndoableKeyCheckerLine& listenPort_txt() const { return *m_listenPort; }
    QCheckBox& useUDPscanning_chk() const { return *m_useUDPscanning; }
    QCheckBox& useIPscanning_chk() const { return *m_useIPscanning; }
    QPushButton& editScanList_but() const { return *m_editScanList; }
    QCheckBox& Bonjour_chk() const { return *m_bonjour; }
    QCheckBox& server_chk() const { return *m_server; }
    QCheckBox& directToServer_chk() const { return *m_directToServer; }
    QPushButton& factory_but() const { return *m_factory; }
    QPushButton& cancel_but() const { return *m_cancel; }
    QPushButton& ok_but() const { return *m_ok; }

private:
    void buildControls();
    void placeControls();
    void connectControls();
    void record(const QString& key, const Variant& value);
    // False when another user with the server flag has an address in the local subnet.
    bool serverBoxAvailable() const;
    void directToServerEnable();

    windowNetworkingContext& m_context;
    aHash m_changes;
    QString m_IPscanRangeList;
    qint32 m_IPscanTimeout = 0;
    qint32 m_IPscanMaxConn = 0;
    bool m_inSetup = false;

    QLabel* m_portLabel = nullptr;
    editFieldUndoableKeyCheckerLine* m_listenPort = nullptr;
    QGroupBox* m_group = nullptr;
    QCheckBox* m_useUDPscanning = nullptr;
    QCheckBox* m_useIPscanning = nullptr;
    QPushButton* m_editScanList = nullptr;
    QCheckBox* m_bonjour = nullptr;
    QCheckBox* m_server = nullptr;
    QCheckBox* m_directToServer = nullptr;
    QPushButton* m_factory = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace pax
