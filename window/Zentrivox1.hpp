// The main form: the log, the menu, the open dialog, the error box and the open command.
#pragma once

#include <QCoreApplication>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <string_view>

#include "analysis.hpp"

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFileDialog;
class QMenu;
class QMenuBar;
class QMessageBox;
class QMimeData;
class QPlainTextEdit;
class QTextCursor;

namespace zentrivox::window {

class SystemPanel;

// The application's title: the caption of its message boxes.
inline constexpr const char* kApplicationTitle = "zentrivox";

// Sets the application's title and names, and loads the toolkit's own texts in Portuguese
// (Brazil), as every other text is; main and the tests share it.
void prepareApplication();

// A Windows-1252 text of the program as a QString.
QString fromWindows1252(std::string_view text);

// A file dialog as the commands see it: a file name kept between runs, and a run that tells
// whether the user chose a file.
class FileDialog {
  public:
    virtual ~FileDialog() = default;
    virtual bool execute() = 0;  // false when the user cancels
    virtual QString fileName() const = 0;
    virtual void setFileName(const QString& name) = 0;
    // Why the dialog is up again, shown by the next run only; a dialog with nowhere to show it
    // leaves it to the log.
    virtual void setNotice(const QString& text) { (void)text; }
};
using OpenDialog = FileDialog;

// The modal box that shows an error the user must acknowledge.
class ErrorBox {
  public:
    virtual ~ErrorBox() = default;
    virtual void show(QWidget* parent, const QString& text) = 0;
    // The last box before the program ends: true when the user asks to save the log first. A
    // box that cannot offer that shows the text alone.
    virtual bool showFatal(QWidget* parent, const QString& text) {
        show(parent, text);
        return false;
    }
};

// The toolkit's file dialog: netlists (*.net), proposing the last name chosen, the installed
// examples in its side bar.
class QtOpenDialog : public FileDialog {
    Q_DECLARE_TR_FUNCTIONS(QtOpenDialog)

  public:
    explicit QtOpenDialog(QWidget* parent);
    ~QtOpenDialog() override;
    bool execute() override;
    QString fileName() const override { return fileName_; }
    void setFileName(const QString& name) override { fileName_ = name; }
    void setNotice(const QString& text) override { notice_ = text; }  // in the caption
    QFileDialog& dialog() { return *dialog_; }  // for tests that drive the real dialog

  private:
    std::unique_ptr<QFileDialog> dialog_;
    QString fileName_;
    QString notice_;
};

// The toolkit's save dialog for the log: text files, proposing the last name chosen.
class QtSaveDialog : public FileDialog {
    Q_DECLARE_TR_FUNCTIONS(QtSaveDialog)

  public:
    explicit QtSaveDialog(QWidget* parent);
    ~QtSaveDialog() override;
    bool execute() override;
    QString fileName() const override { return fileName_; }
    void setFileName(const QString& name) override { fileName_ = name; }
    QFileDialog& dialog() { return *dialog_; }

  private:
    std::unique_ptr<QFileDialog> dialog_;
    QString fileName_;
};

// The folders the examples were installed to, for the open dialog's side bar.
QStringList exampleFolders();

// The stop box: caption the application's title, critical icon, one OK button.
std::unique_ptr<QMessageBox> makeErrorBox(QWidget* parent, const QString& text);
// The stop box before the program ends: it says so, and offers to save the log (Save) or to end
// at once (Close).
std::unique_ptr<QMessageBox> makeFatalBox(QWidget* parent, const QString& text);
// Ajuda › Sobre: the program, its version and its licence.
std::unique_ptr<QMessageBox> makeAboutBox(QWidget* parent);

class QtErrorBox : public ErrorBox {
  public:
    void show(QWidget* parent, const QString& text) override;
    bool showFatal(QWidget* parent, const QString& text) override;
};

// The engine's log bound to the memo. Texts are decoded from Windows-1252 and one end-of-line at
// the end of a text is dropped. Inside a batch, lines reach the document in one edit, so that a
// large analysis is one change to lay out and paint, not one per line. The program's lines stay
// out of the undo history.
class MemoLog : public OutputLog {
  public:
    explicit MemoLog(QPlainTextEdit& memo);
    ~MemoLog() override;
    void appendLine(std::string_view text) override;

    void beginBatch() { batching_ = true; }
    void endBatch();  // shows what the batch gathered
    // The last text logged, as logged (Windows-1252, end-of-line kept).
    const std::string& lastText() const { return lastText_; }

  private:
    void startEdit();
    void finishEdit();

    QPlainTextEdit& memo_;
    bool batching_ = false;
    std::unique_ptr<QTextCursor> edit_;  // at the end of the document while an edit is open
    bool firstLine_ = false;             // of the open edit
    bool separate_ = false;              // the edit's first line starts a new block
    QString chunk_;                      // decoded lines not yet in the document
    std::string lastText_;
};

// The main form: its components under their designer names, and their handlers. The menus and
// their actions are all made in createMenus.
class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    // Without a dialog or a box, the toolkit's own are used.
    explicit TForm1(std::unique_ptr<OpenDialog> dialog = nullptr,
                    std::unique_ptr<ErrorBox> errorBox = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    QPlainTextEdit* Memo1 = nullptr;
    std::unique_ptr<OpenDialog> OpenDialog1;
    std::unique_ptr<FileDialog> SaveDialog1;  // Salvar log's, made on first use; replaceable
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Arquivo1 = nullptr;
    QAction* Abrir1 = nullptr;
    QAction* Reanalisar1 = nullptr;
    QMenu* Recentes1 = nullptr;
    QAction* Salvarlog1 = nullptr;
    QAction* Limparlog1 = nullptr;
    QAction* Sair1 = nullptr;
    QMenu* Opes1 = nullptr;
    QAction* Mostrarestampas1 = nullptr;
    QMenu* Exibir1 = nullptr;  // views of the log; other views add their actions here
    QAction* Aumentarfonte1 = nullptr;
    QAction* Diminuirfonte1 = nullptr;
    QAction* Tamanhonormal1 = nullptr;
    QMenu* Ajuda1 = nullptr;
    QAction* Sobre1 = nullptr;
    SystemPanel* Sistema1 = nullptr;  // the compact system of the last analysis, step by step

    void FormCreate();
    void Abrir1Click();
    void Reanalisar1Click();  // the last file analysed, read again
    void Salvarlog1Click();   // the log as UTF-8 text
    void Limparlog1Click();
    void Sair1Click();
    void Sobre1Click();

    // Analyses `path` as the open command would, the file taken as already chosen (a file dropped
    // on the window, or given at start). A file that cannot be opened goes on as in Abrir.
    void openFile(const QString& path);
    // The last file analysed, and the recent ones, newest first.
    const QString& lastFile() const { return lastFile_; }
    QStringList recentFiles() const;
    // The log's font size in steps from the start size; kept between runs.
    int zoom() const { return zoom_; }
    void setZoom(int steps);
    // Writes the log to `path` as UTF-8 text; false when it cannot be written.
    bool saveLog(const QString& path) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;  // drops and zoom on the log
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void createMenus();
    void updateRecentMenu();
    void remember(const QString& path);  // the file being analysed: caption, F5, Recentes
    bool takeDrop(QEvent* event);        // true for every drag and drop event, all handled here
    bool takeWheel(QEvent* event);       // true for Ctrl+wheel, which zooms
    void openCommand(const QString* chosen);
    void analyse(NetlistFile file, const QString& name);
    void showError(const QString& text);
    void endProgram(int status);

    std::unique_ptr<ErrorBox> errorBox_;
    std::unique_ptr<MemoLog> log_;
    std::unique_ptr<AnalysisState> state_;  // one for the life of the window
    QString lastFile_;
    int zoom_ = 0;
    int wheelAngle_ = 0;  // Ctrl+wheel turns not yet a whole step
};

// The local .net file a drop carries, or an empty text.
QString droppedNetlist(const QMimeData* data);

}  // namespace zentrivox::window

// The main form, as the rest of the program reaches it.
extern zentrivox::window::TForm1* Form1;
