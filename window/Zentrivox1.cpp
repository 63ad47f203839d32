// The main form: components, menus, the open command and how analyses reach the log.
#include "Zentrivox1.hpp"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QThread>
#include <QUrl>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "text_encoding.hpp"

zentrivox::window::TForm1* Form1 = nullptr;

namespace zentrivox::window {
namespace {

constexpr const char* kCaption = "Zentrivox";
constexpr int kWidth = 696;
constexpr int kHeight = 480;
constexpr const char* kFilter = "netlists (*.net)";
constexpr const char* kFirstFileName = "teste.net";

// The memo's lines before the version line.
constexpr const char* kInitialLines[] = {
    "Programa demonstrativo de an\xE1lise nodal modificada compacta",
    "Desenvolvido pela equipe Zentrivox",
};

// The UTF-16 unit of each Windows-1252 byte, taken once from the engine's code page.
const std::array<char16_t, 256>& codePage() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> units{};
        for (int byte = 0; byte < 256; ++byte) {
            const char ch = static_cast<char>(byte);
            std::string utf8;
            appendUtf8FromWindows1252(utf8, std::string_view(&ch, 1));
            const QString decoded = QString::fromStdString(utf8);
            units[static_cast<std::size_t>(byte)] = decoded.at(0).unicode();
        }
        return units;
    }();
    return table;
}

// Appends `text` decoded to `out`. Bytes below 0x80 and from 0xA0 are their own code points,
// so the toolkit's fast Latin-1 widening does nearly all of it; the few bytes of 0x80..0x9F are
// then put right through the table, found a word at a time since most of a log is ASCII.
void appendDecoded(QString& out, std::string_view text) {
    const qsizetype start = out.size();
    out.append(QLatin1StringView(text.data(), static_cast<qsizetype>(text.size())));
    const auto& table = codePage();
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + 8 <= text.size()) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            if ((word & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80 && byte < 0xA0) out[start + static_cast<qsizetype>(i)] = table[byte];
        ++i;
    }
}

std::string_view withoutEndOfLine(std::string_view text) {
    if (text.ends_with('\n')) text.remove_suffix(1);
    return text;
}

}  // namespace

void prepareApplication() {
    QCoreApplication::setApplicationName(kApplicationTitle);
    QGuiApplication::setDesktopFileName(kApplicationTitle);
}

QString fromWindows1252(std::string_view text) {
    QString decoded;
    appendDecoded(decoded, text);
    return decoded;
}

// --- The open dialog -------------------------------------------------------------------------

QtOpenDialog::QtOpenDialog(QWidget* parent)
    : dialog_(std::make_unique<QFileDialog>(parent)), fileName_(kFirstFileName) {
    dialog_->setAcceptMode(QFileDialog::AcceptOpen);
    // A name that does not exist is accepted: the open command reports it and asks again.
    dialog_->setFileMode(QFileDialog::AnyFile);
    dialog_->setNameFilter(kFilter);
}

QtOpenDialog::~QtOpenDialog() = default;

bool QtOpenDialog::execute() {
    dialog_->selectFile(fileName_);
    if (dialog_->exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog_->selectedFiles();
    fileName_ = chosen.isEmpty() ? QString() : chosen.first();
    return true;
}

// --- The error box ---------------------------------------------------------------------------

std::unique_ptr<QMessageBox> makeErrorBox(QWidget* parent, const QString& text) {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Critical, QCoreApplication::applicationName(), text, QMessageBox::Ok, parent);
    box->setDefaultButton(QMessageBox::Ok);
    return box;
}

void QtErrorBox::show(QWidget* parent, const QString& text) {
    makeErrorBox(parent, text)->exec();
}

// --- The log ---------------------------------------------------------------------------------

void MemoLog::appendLine(std::string_view text) {
    lastText_.assign(text);
    text = withoutEndOfLine(text);
    if (!batching_) {
        memo_.appendPlainText(fromWindows1252(text));
        return;
    }
    // Decoded as it comes: the one copy of the batch that exists before the memo's own. A
    // QString grows in place (realloc), so a large batch is not copied at every doubling.
    if (pendingLines_++ != 0) pending_.append(u'\n');
    appendDecoded(pending_, text);
}

void MemoLog::endBatch() {
    batching_ = false;
    if (pendingLines_ == 0) return;
    memo_.appendPlainText(pending_);
    pending_ = QString();
    pendingLines_ = 0;
}

// --- The form --------------------------------------------------------------------------------

TForm1::TForm1(std::unique_ptr<OpenDialog> dialog, std::unique_ptr<ErrorBox> errorBox,
               QWidget* parent)
    : QMainWindow(parent),
      OpenDialog1(std::move(dialog)),
      errorBox_(std::move(errorBox)),
      state_(std::make_unique<AnalysisState>()) {
    setWindowTitle(kCaption);
    resize(kWidth, kHeight);
    setAcceptDrops(true);

    Memo1 = new QPlainTextEdit(this);
    QFont font("Courier New");
    font.setPixelSize(11);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    Memo1->setFont(font);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setReadOnly(false);
    // Files dropped on the log are netlists to analyse; other drops still edit the text.
    Memo1->viewport()->installEventFilter(this);
    setCentralWidget(Memo1);

    if (!OpenDialog1) OpenDialog1 = std::make_unique<QtOpenDialog>(this);
    if (!errorBox_) errorBox_ = std::make_unique<QtErrorBox>();
    log_ = std::make_unique<MemoLog>(*Memo1);
    for (const char* line : kInitialLines)
        log_->appendLine(line);

    createMenus();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::createMenus() {
    MainMenu1 = menuBar();

    Arquivo1 = MainMenu1->addMenu(fromWindows1252("Arquivo"));
    Abrir1 = Arquivo1->addAction(fromWindows1252("Abrir"));
    Abrir1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(Abrir1, &QAction::triggered, this, &TForm1::Abrir1Click);

    Opes1 =
        MainMenu1->addMenu(fromWindows1252("Op\xE7\xF5"
                                           "es"));
    Mostrarestampas1 = Opes1->addAction(fromWindows1252("Mostrar estampas"));
    Mostrarestampas1->setCheckable(true);  // each click toggles it
    Mostrarestampas1->setChecked(true);
}

void TForm1::FormCreate() {
    logLine(*log_, "Vers\xE3o %s", kVersion);
}

void TForm1::Abrir1Click() {
    openCommand(nullptr);
}

void TForm1::openFile(const QString& path) {
    openCommand(&path);
}

void TForm1::openCommand(const QString* chosen) {
    try {
        NetlistFile file;
        for (;;) {
            resetForNewAnalysis(*state_);
            if (chosen) {
                OpenDialog1->setFileName(*chosen);
                chosen = nullptr;
            } else if (!OpenDialog1->execute()) {
                return;
            }
            const QString name = OpenDialog1->fileName();
            file = openNetlist(QFile::encodeName(name).constData());
            if (file) break;
            // The name travels as an argument: it is text from outside, never a format.
            logLine(*log_, "Arquivo %s inexistente", windows1252FromUtf8(name.toStdString()));
        }
        analyse(std::move(file));
    } catch (const std::exception& error) {
        // What the toolkit would do with an error escaping a menu command: show it, go on.
        log_->endBatch();
        QString text = QString::fromLocal8Bit(error.what());
        if (!text.endsWith('.')) text += '.';
        showError(text);
    }
}

void TForm1::analyse(NetlistFile file) {
    const ShowStamps showStamps = [this] { return Mostrarestampas1->isChecked(); };
    log_->beginBatch();
    const AnalysisOutcome outcome = runAnalysis(std::move(file), *state_, *log_, showStamps);
    log_->endBatch();
    Memo1->moveCursor(QTextCursor::End);
    Memo1->ensureCursorVisible();

    switch (outcome.status) {
        case AnalysisStatus::floatingPointFault:
            showError(QString::fromLatin1(outcome.faultText().data(),
                                          static_cast<qsizetype>(outcome.faultText().size())) +
                      '.');
            break;
        case AnalysisStatus::fatalNetlistError:
            // The program ends here; the box lets the user read why first.
            showError(fromWindows1252(withoutEndOfLine(log_->lastText())));
            endProgram(1);
            break;
        case AnalysisStatus::readError:
            // The netlist was cut short: no report, the reason in the box, the window goes on.
            showError(QString::fromLocal8Bit(std::strerror(outcome.readError)) + '.');
            break;
        case AnalysisStatus::completed:
        case AnalysisStatus::elementLimit:
        case AnalysisStatus::singularSystem:
            break;
    }
}

void TForm1::showError(const QString& text) {
    errorBox_->show(this, text);
}

void TForm1::endProgram(int status) {
    // Inside the event loop, leave it so that main returns the status; before it, end here.
    if (QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(status);
    } else {
        std::exit(status);
    }
}

// --- Drag and drop ---------------------------------------------------------------------------

QString droppedNetlist(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (path.endsWith(".net", Qt::CaseInsensitive)) return path;
    }
    return {};
}

bool TForm1::takeDrop(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (droppedNetlist(drag->mimeData()).isEmpty()) break;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = droppedNetlist(drop->mimeData());
            if (path.isEmpty()) break;
            drop->acceptProposedAction();
            openFile(path);
            return true;
        }
        default:
            break;
    }
    return false;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    return takeDrop(event) || QMainWindow::eventFilter(watched, event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!takeDrop(event)) QMainWindow::dragEnterEvent(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    if (!takeDrop(event)) QMainWindow::dragMoveEvent(event);
}

void TForm1::dropEvent(QDropEvent* event) {
    if (!takeDrop(event)) QMainWindow::dropEvent(event);
}

}  // namespace zentrivox::window
