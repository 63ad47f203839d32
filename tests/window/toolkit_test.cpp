// The toolkit's own dialog and box behind the form's interfaces, driven as a user would.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "window_fixture.hpp"

namespace zentrivox::window::test {
namespace {

// Runs `user` once the next modal dialog is up: the dialog's exec() is then in its own loop.
void whenModal(std::function<void(QWidget&)> user) {
    QTimer::singleShot(0, [user = std::move(user)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr) << "no modal dialog";
        user(*modal);
    });
}

TEST(QtOpenDialogTest, FiltersNetlistsAndProposesTesteThenTheLastChoice) {
    QtOpenDialog open(nullptr);
    QFileDialog& dialog = open.dialog();
    EXPECT_EQ(dialog.nameFilters(), QStringList{"netlists (*.net)"});
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open.fileName(), "teste.net");

    // OK on what is proposed: teste.net, which need not exist (Abrir reports it).
    QString proposed;
    whenModal([&](QWidget& modal) {
        EXPECT_EQ(&modal, &dialog);
        proposed = dialog.selectedFiles().value(0);
        static_cast<QDialog&>(dialog).accept();  // OK, with the dialog's own checks
    });
    ASSERT_TRUE(open.execute());
    EXPECT_TRUE(proposed.endsWith("/teste.net")) << proposed.toStdString();
    EXPECT_EQ(open.fileName(), proposed);

    // The next run proposes the last choice; cancel keeps it.
    open.setFileName(QDir::temp().filePath("ultimo.net"));
    whenModal([&](QWidget&) {
        proposed = dialog.selectedFiles().value(0);
        static_cast<QDialog&>(dialog).reject();
    });
    EXPECT_FALSE(open.execute());
    EXPECT_EQ(proposed, QDir::temp().filePath("ultimo.net"));
    EXPECT_EQ(open.fileName(), QDir::temp().filePath("ultimo.net"));
}

TEST(ErrorBoxTest, IsTheStopBoxWithTheApplicationTitleAndOneOk) {
    const auto made = makeErrorBox(nullptr, "Floating point division by zero.");
    EXPECT_EQ(made->windowTitle(), "zentrivox");
    EXPECT_EQ(made->icon(), QMessageBox::Critical);
    EXPECT_EQ(made->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(made->text(), "Floating point division by zero.");

    // The real box is modal and returns once the user presses OK.
    bool seen = false;
    whenModal([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Circuito inválido");
        EXPECT_EQ(box->windowTitle(), "zentrivox");
        seen = true;
        box->button(QMessageBox::Ok)->click();
    });
    QtErrorBox().show(nullptr, "Circuito inválido");
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace zentrivox::window::test
