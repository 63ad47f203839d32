// The toolkit's own dialogs and boxes behind the form's interfaces, driven as a user would, and
// the toolkit's texts in Portuguese.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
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

TEST(QtOpenDialogTest, TheReasonToAskAgainIsItsCaptionForOneRun) {
    QtOpenDialog open(nullptr);
    QFileDialog& dialog = open.dialog();
    const QString caption = dialog.windowTitle();
    QStringList captions;
    auto cancel = [&](QWidget&) {
        captions.push_back(dialog.windowTitle());
        static_cast<QDialog&>(dialog).reject();
    };
    open.setNotice("Arquivo nada.net inexistente");
    whenModal(cancel);
    open.execute();
    whenModal(cancel);
    open.execute();
    EXPECT_EQ(captions, (QStringList{"Arquivo nada.net inexistente", caption}));
}

TEST(QtOpenDialogTest, SideBarOffersTheInstalledExamples) {
    QTemporaryDir data;
    const QString examples = data.filePath("zentrivox/examples");
    ASSERT_TRUE(QDir().mkpath(examples));
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data.path()));
    const QStringList folders = exampleFolders();
    QtOpenDialog open(nullptr);
    qputenv("XDG_DATA_DIRS", saved);
    EXPECT_TRUE(folders.contains(examples)) << folders.join(' ').toStdString();
    EXPECT_TRUE(open.dialog().sidebarUrls().contains(QUrl::fromLocalFile(examples)));
}

TEST(QtSaveDialogTest, SavesTextProposingTheNameGiven) {
    QtSaveDialog save(nullptr);
    QFileDialog& dialog = save.dialog();
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.nameFilters().value(0), "textos (*.txt)");
    const QString proposed = QDir::temp().filePath("divisor.txt");
    save.setFileName(proposed);
    QString shown;
    whenModal([&](QWidget&) {
        shown = dialog.selectedFiles().value(0);
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_TRUE(save.execute());
    EXPECT_EQ(shown, proposed);
    EXPECT_EQ(save.fileName(), proposed);
}

// The toolkit's own texts come in Portuguese (Brazil), like the program's.
TEST(ToolkitTextsTest, DialogsBoxesAndTheLogsMenuAreInPortuguese) {
    QtOpenDialog open(nullptr);
    QStringList buttons;
    for (const QAbstractButton* button : open.dialog().findChildren<QAbstractButton*>())
        buttons.push_back(button->text());
    EXPECT_TRUE(buttons.contains("Cancelar")) << buttons.join('|').toStdString();

    const auto box = makeErrorBox(nullptr, "x");
    EXPECT_EQ(box->button(QMessageBox::Ok)->text(), "OK");
    QPlainTextEdit memo("texto");
    const std::unique_ptr<QMenu> menu(memo.createStandardContextMenu());
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries.push_back(action->text().section('\t', 0, 0));
    EXPECT_TRUE(entries.contains("&Desfazer")) << entries.join('|').toStdString();
    EXPECT_TRUE(entries.contains("Selecionar tudo")) << entries.join('|').toStdString();
}

TEST(ErrorBoxTest, TheBoxBeforeTheEndSaysSoAndOffersToSaveTheLog) {
    const auto made = makeFatalBox(nullptr, "Circuito inválido");
    EXPECT_EQ(made->windowTitle(), "zentrivox");
    EXPECT_EQ(made->icon(), QMessageBox::Critical);
    EXPECT_EQ(made->text(), "Circuito inválido");
    EXPECT_EQ(made->informativeText(), "O programa será encerrado.");
    EXPECT_EQ(made->standardButtons(), QMessageBox::Save | QMessageBox::Close);
    EXPECT_EQ(made->button(QMessageBox::Save)->text(), "&Salvar log...");
    EXPECT_EQ(made->button(QMessageBox::Close)->text(), "&Encerrar");

    // The real box answers which button the user pressed.
    for (const auto pressed : {QMessageBox::Save, QMessageBox::Close}) {
        whenModal([pressed](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            ASSERT_NE(box, nullptr);
            box->button(pressed)->click();
        });
        EXPECT_EQ(QtErrorBox().showFatal(nullptr, "Circuito inválido"),
                  pressed == QMessageBox::Save);
    }
}

TEST(AboutBoxTest, NamesTheProgramItsVersionAndItsLicence) {
    const auto about = makeAboutBox(nullptr);
    EXPECT_EQ(about->windowTitle(), "Sobre");
    EXPECT_TRUE(about->text().contains("Zentrivox"));
    EXPECT_TRUE(about->text().contains("Versão 2.1a - 11/8/2018")) << about->text().toStdString();
    EXPECT_TRUE(about->informativeText().contains("licença MIT"));
}

}  // namespace
}  // namespace zentrivox::window::test
