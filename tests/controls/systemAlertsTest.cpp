/*
 * Checks the modal alerts by opening real message boxes and answering them from a timer.
 * SystemAlert runs its own event loop and returns once a button is pressed, so each case queues a
 * callback with whenAlertShown before making the call. The callback inspects the box and then
 * presses a button by its caption. The sample texts contain markup, which must appear literally.
 */
#include "controls/SystemAlerts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace pax {
namespace {

using namespace SystemAlerts;

// Runs act on the alert once the alert's own event loop shows it.
void whenAlertShown(std::function<void(QMessageBox&)> act) {
    // Polls every 10 ms until the active modal widget is a message box. The lambda is mutable
    // because act is moved on into the next timer.
    QTimer::singleShot(10, [act = std::move(act)]() mutable {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            act(*box);
        } else {
            whenAlertShown(std::move(act));
        }
    });
}

QStringList captions(const QMessageBox& box) {
    QStringList texts;
    for (const QAbstractButton* button : box.buttons()) {
        texts.append(button->text());
    }
    // Sorted because Qt orders the buttons differently from platform to platform.
    texts.sort();
    return texts;
}

void press(QMessageBox& box, const QString& caption) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == caption) {
            // Returns right after the click, so no further button is pressed on a box that has
            // been answered.
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
}

// Every text the alert shows is shown as it stands, never read as markup.
void expectPlainTexts(const QMessageBox& box) {
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    // The labels are checked as well as the box's own format, since the informative text is shown
    // in a label of its own.
    for (const QLabel* label : box.findChildren<QLabel*>()) {
        // A label without text, such as one that holds only the icon, has nothing that could be
        // read as markup.
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
}

// Names from peers reach the alerts; these would be bold, or a link, as rich text.
const QString kMarkupError = QStringLiteral("<b>Ann</b> & Co");
const QString kMarkupExplanation = QStringLiteral("<a href=\"x\">Ben</a> is on");

TEST(SystemAlertForms, TheOneButtonFormsShowTheirTypeAndTextsAsTheyStand) {
    struct Case {
        const char* form;
        std::function<void()> show;
        QMessageBox::Icon icon;
        QString explanation;
    };
    const Case cases[] = {
        {"message", [] { SystemAlert(kMarkupError); }, QMessageBox::Information, QString()},
        {"type and message", [] { SystemAlert(kCaution, kMarkupError); }, QMessageBox::Warning,
         QString()},
        {"type, error and explanation",
         [] { SystemAlert(kNote, kMarkupError, kMarkupExplanation); }, QMessageBox::Information,
         kMarkupExplanation},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.form);
        // The checks run inside the callback, so without this flag a form that opened no alert
        // would pass unnoticed.
        bool seen = false;
        whenAlertShown([&](QMessageBox& box) {
            seen = true;
            EXPECT_EQ(box.icon(), each.icon);
            EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(box.text(), kMarkupError);
            EXPECT_EQ(box.informativeText(), each.explanation);
            expectPlainTexts(box);
            EXPECT_EQ(captions(box), QStringList{"OK"});
            press(box, "OK");
        });
        each.show(); // returns once OK is pressed
        EXPECT_TRUE(seen);
    }
}

TEST(SystemAlertForms, AQuestionIsAnsweredOnlyByItsButtonsAndTrueForTheDefault) {
    // okCancel chooses the button pair: true gives OK and Cancel, false gives Yes and No. result
    // is true for the pair's default button and false for the other.
    struct Case {
        bool okCancel;
        QStringList captions;
        QString defaultCaption;
        QString pressed;
        bool result;
    };
    const Case cases[] = {
        {true, {"Cancel", "OK"}, "OK", "OK", true},
        {true, {"Cancel", "OK"}, "OK", "Cancel", false},
        {false, {"No", "Yes"}, "Yes", "Yes", true},
        {false, {"No", "Yes"}, "Yes", "No", false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.pressed.toStdString());
        // Runs inside SystemAlert's event loop, so the case captured by reference is still in
        // scope.
        whenAlertShown([&](QMessageBox& box) {
            EXPECT_EQ(box.icon(), QMessageBox::Warning);
            EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(box.text(), kMarkupError);
            EXPECT_EQ(box.informativeText(), kMarkupExplanation);
            expectPlainTexts(box);
            EXPECT_EQ(captions(box), each.captions);
            // On null the assertion leaves the callback, which keeps the next line from
            // dereferencing it.
            ASSERT_NE(box.defaultButton(), nullptr);
            EXPECT_EQ(box.defaultButton()->text(), each.defaultCaption);
            // The returned bool can only say which of the two buttons was pressed, so an attempt
            // to leave without one has to be ignored.
            QTest::keyClick(&box, Qt::Key_Escape);
            box.close();
            EXPECT_TRUE(box.isVisible()); // neither Escape nor closing chose a button
            EXPECT_EQ(box.clickedButton(), nullptr);
            press(box, each.pressed);
        });
        EXPECT_EQ(SystemAlert(kCaution, kMarkupError, kMarkupExplanation, each.okCancel),
                  each.result);
    }
}

} // namespace
} // namespace pax
