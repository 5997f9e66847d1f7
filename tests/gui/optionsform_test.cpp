// The options window: "do it" registers the ticked types and shows a failure to the user.

#include "gui/optionsform.h"
#include "platform/platform.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace parvix;

namespace {

/// The options window with its registration recorded and answered by the test.
class OptionsWindow : public testing::Test {
protected:
    TForm3 form;
    std::vector<std::pair<bool, bool>> calls;
    QString answer;

    void SetUp() override {
        form.registerFileTypes = [this](bool neu, bool zipPx) {
            calls.emplace_back(neu, zipPx);
            return answer;
        };
        form.show();
    }

    /// Clicks "do it"; returns the text of the message box it showed (closing it), empty when
    /// none came up.
    QString clickDoIt() {
        QString shown;
        QTimer::singleShot(0, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->done(QMessageBox::Ok);
            }
        });
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QApplication::processEvents();
        return shown;
    }
};

TEST_F(OptionsWindow, DoItRegistersTheTickedTypesAndCloses) {
    const std::vector<std::pair<bool, bool>> boxes{
        {true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& [neu, zipPx] : boxes) {
        form.show();
        form.CheckNeu->setChecked(neu);
        form.CheckZIPPX->setChecked(zipPx);
        EXPECT_EQ(clickDoIt(), QString());
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(calls, boxes);
}

TEST_F(OptionsWindow, AFailureFromTheButtonIsShownInAMessageBoxAndKeepsTheWindowOpen) {
    answer = QStringLiteral("Cannot write /x/parvix.desktop: Permission denied");
    EXPECT_EQ(clickDoIt(), answer);
    EXPECT_TRUE(form.isVisible());
    // Called without the button, the caller reports the error itself.
    EXPECT_EQ(form.Button1Click(), answer);
}

TEST(OptionsWindowDefault, RegistersThroughThePlatform) {
    TForm3 form;
    using Registration = QString (*)(bool, bool);
    const Registration* target = form.registerFileTypes.target<Registration>();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(*target, &platform::registerFileTypes);
}

} // namespace
