#include "platform/ui/FilePanel.h"

#include <sys/stat.h>

#include <algorithm>

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QWindow>

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Places.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"
#include "platform/ui/XWindowSystemPrivate.h"

namespace vintrel::ui {

namespace {

struct Texts {
    std::function<std::string(std::string_view)> lookup;
    std::function<std::string()> language;
};
Texts& texts() {
    static Texts t;
    return t;
}

// The code of the language the dialog's own texts are in.
std::string dialogLanguage() { return texts().language ? texts().language() : std::string("en"); }

// The English text in the user's language, each "%@" replaced by the next argument.
std::string text(std::string_view english, const std::vector<std::string>& arguments = {}) {
    std::string result = texts().lookup ? texts().lookup(english) : std::string(english);
    std::size_t next = 0;
    for (const auto& argument : arguments) {
        const auto at = result.find("%@", next);
        if (at == std::string::npos) break;
        result.replace(at, 2, argument);
        next = at + argument.size();
    }
    return result;
}

std::string filterLabel(FileContentType type) {
    switch (type) {
    case FileContentType::json: return text("JSON Document") + " (*.json)";
    case FileContentType::plainText: return text("Plain Text") + " (*.txt)";
    }
    return {};
}

std::string suffix(FileContentType type) { return type == FileContentType::json ? "json" : "txt"; }

struct OpenPanel {
    FilePanel::Request::Kind kind;
    std::weak_ptr<Window> parent;
    // What had the keyboard in the parent when the panel opened: it gets it back at the end.
    std::weak_ptr<Responder> parentResponder;
    FilePanel::Completion done;
    std::string bytes;
    EventMonitor::Token monitor = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::function<void()> closeDialog;
    std::uint32_t dialogWindow = 0;  // the dialog's X window; 0 for a presenter's panel
};
std::unique_ptr<OpenPanel>& current() {
    static std::unique_ptr<OpenPanel> panel;
    return panel;
}

// The dialog took the keyboard and nothing else hands it back. Only once the server has
// unmapped the dialog: the request then lands before anything a next dialog asks (they share
// one connection, and no next dialog can open before this returns), so it can never take a
// later dialog's keyboard. Should the dialog somehow still be on screen, the keyboard stays.
void giveKeyboardBack(const OpenPanel& panel) {
    auto parent = panel.parent.lock();
    if (!parent || !parent->isVisible()) return;
    if (xwindow::isViewable(panel.dialogWindow)) return;
    parent->makeKeyWindow();
    if (auto responder = panel.parentResponder.lock()) parent->makeFirstResponder(responder);
}

enum class Ending { keyboardBack, parentLeaving };

void finish(FilePanelResult result, Ending ending = Ending::keyboardBack) {
    auto panel = std::move(current());
    if (!panel) return;
    *panel->alive = false;
    EventMonitor::removeMonitor(panel->monitor);
    if (panel->closeDialog) panel->closeDialog();
    if (ending == Ending::keyboardBack) giveKeyboardBack(*panel);
    foundation::MainQueue::post([done = std::move(panel->done), result = std::move(result)] {
        if (done) done(result);
    });
}

FilePanelError cancelled() { return {FilePanelError::Code::userCancelled, "The user cancelled."}; }

// A local path from what the dialog gave: a path, or a file URL; none for anything else.
std::optional<std::string> localPath(const std::string& chosen) {
    if (!chosen.empty() && chosen.front() == '/') return chosen;
    if (auto url = foundation::FileUrl::parse(chosen)) return url->path();
    return std::nullopt;
}

std::string displayName(const std::string& chosen) {
    const auto slash = chosen.find_last_of('/');
    return slash == std::string::npos || slash + 1 == chosen.size() ? chosen : chosen.substr(slash + 1);
}

// The folder a panel opens in: that of the last file chosen while it is still a folder, else
// the home folder (never the program's working directory, which means nothing to the user).
std::string startFolder() {
    const auto last = foundation::UserDefaults::standard()->string(FilePanel::lastFolderDefaultsKey);
    if (last && !last->empty() && last->front() == '/' && foundation::fs::isDirectory(*last)) return *last;
    return foundation::places::homeDirectory();
}

void rememberFolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return;
    foundation::UserDefaults::standard()->setString(FilePanel::lastFolderDefaultsKey,
                                                    slash == 0 ? std::string("/") : path.substr(0, slash));
}

void chosen(std::optional<std::string> choice) {
    auto& panel = current();
    if (!panel) return;
    if (!choice) {
        finish(cancelled());
        return;
    }
    const auto path = localPath(*choice);
    if (panel->kind == FilePanel::Request::Kind::save) {
        if (!path) {
            finish(FilePanelError{FilePanelError::Code::couldNotSave, text("“%@” could not be saved.", {displayName(*choice)})});
            return;
        }
        try {
            foundation::fs::writeAtomically(*path, panel->bytes);
        } catch (const std::exception&) {
            finish(FilePanelError{FilePanelError::Code::couldNotSave, text("“%@” could not be saved.", {displayName(*path)})});
            return;
        }
        rememberFolderOf(*path);
        finish(foundation::FileUrl::fromPath(*path));
        return;
    }
    // Only a regular file: opening a FIFO would wait for a writer, and a device never ends.
    struct stat status {};
    if (!path || ::stat(path->c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        finish(FilePanelError{FilePanelError::Code::notARegularFile,
                              text("“%@” is not a regular file.", {displayName(path.value_or(*choice))})});
        return;
    }
    rememberFolderOf(*path);
    finish(foundation::FileUrl::fromPath(*path));
}

// Qt's own strings of the dialog in the user's language, from Qt's translations.
void installDialogTranslations() {
    static std::string installedLanguage;
    static QTranslator* translator = nullptr;
    const std::string language = dialogLanguage();
    if (language == installedLanguage) return;
    installedLanguage = language;
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    if (language == "en") return;
    auto* fresh = new QTranslator;
    if (fresh->load(QString::fromStdString("qtbase_" + language), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(fresh);
        translator = fresh;
    } else {
        delete fresh;
    }
}

// The dialog's file list as the language writes it. Qt's translations leave the kind of a folder
// in English and its model writes sizes and dates in the system's locale (English month names
// in a Russian dialog): this answers those columns in the chosen language.
class LocalizedFileList : public QIdentityProxyModel {
public:
    LocalizedFileList(const std::string& language, QObject* parent)
        : QIdentityProxyModel(parent), locale_(QString::fromStdString(language)), folder_(QString::fromStdString(text("Folder"))) {}

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr) return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            if (!files->isDir(source)) return locale_.formattedDataSize(files->size(source));
            break;
        case 2:
            if (files->isDir(source)) return folder_;
            break;
        case 3: return locale_.toString(files->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QLocale locale_;
    QString folder_;
};

void showDialog(const FilePanel::Request& request, FilePanel::Choose choose) {
    installDialogTranslations();
    auto* dialog = new QFileDialog(nullptr, QString::fromStdString(request.title));
    // The toolkit's own dialog: a desktop portal's chooser belongs to another program and
    // may open below our windows.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlags(Qt::Dialog | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    QStringList filters;
    for (const auto& f : request.nameFilters) filters << QString::fromStdString(f);
    dialog->setNameFilters(filters);
    dialog->setDirectory(QString::fromStdString(request.folder));
    if (const std::string language = dialogLanguage(); language != "en")
        dialog->setProxyModel(new LocalizedFileList(language, dialog));
    // Every column but the name as wide as its longest text, the name taking the rest: the
    // default widths cut a size ("449…tes") and a date written out ("14.12.2…6 12:23").
    if (auto* list = dialog->findChild<QTreeView*>("treeView")) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (request.kind == FilePanel::Request::Kind::save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
        dialog->selectFile(QString::fromStdString(request.proposedName));
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    QObject::connect(dialog, &QFileDialog::finished, [dialog, choose](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty()) choose(files.first().toStdString());
        else choose(std::nullopt);
    });
    dialog->adjustSize();
    // Wide enough that the list shows each column whole, the date's included.
    dialog->resize(std::max(dialog->width(), 780), std::max(dialog->height(), 460));
    if (request.parent) {
        const graphics::Rect parent = Screen::toTopDown(request.parent->frame());
        const QSize size = dialog->size();
        double x = parent.midX() - size.width() / 2.0;
        double y = parent.midY() - size.height() / 2.0;
        // Centred on a small parent near an edge it would leave the screen: keep it on.
        if (auto screen = request.parent->screen()) {
            const graphics::Rect visible = Screen::toTopDown(screen->visibleFrame);
            x = std::clamp(x, visible.minX(), std::max(visible.minX(), visible.maxX() - size.width()));
            y = std::clamp(y, visible.minY(), std::max(visible.minY(), visible.maxY() - size.height()));
        }
        dialog->move(int(x), int(y));
    }
    dialog->show();
    QPointer<QFileDialog> guarded(dialog);
    const auto raise = [guarded] {
        if (guarded && guarded->windowHandle()) {
            guarded->raise();
            guarded->windowHandle()->requestActivate();
        }
    };
    raise();
    current()->dialogWindow = std::uint32_t(dialog->winId());
    // Above every level of ours, whichever of our windows shows or changes level next.
    WindowRegistry::shared().setRaiseAfterRestack(raise);
    current()->closeDialog = [guarded] {
        WindowRegistry::shared().setRaiseAfterRestack(nullptr);
        if (guarded) {
            QObject::disconnect(guarded, &QFileDialog::finished, nullptr, nullptr);
            guarded->close();
        }
    };
}

FilePanel::Presenter& filePanelPresenter() {
    static FilePanel::Presenter p;
    return p;
}

void present(FilePanel::Request request, FilePanel::Completion done, std::string bytes) {
    if (current()) {
        // One panel at a time: the second one is answered as cancelled.
        foundation::MainQueue::post([done = std::move(done)] {
            if (done) done(cancelled());
        });
        return;
    }
    auto panel = std::make_unique<OpenPanel>();
    panel->kind = request.kind;
    panel->parent = request.parent;
    if (request.parent) panel->parentResponder = request.parent->firstResponder();
    panel->done = std::move(done);
    panel->bytes = std::move(bytes);
    // Our windows wait for the panel.
    panel->monitor = EventMonitor::addLocalMonitor(anyEventMask, [](const Event&) { return std::optional<Event>(); });
    std::weak_ptr<bool> alive = panel->alive;
    current() = std::move(panel);
    FilePanel::Choose choose = [alive](std::optional<std::string> choice) {
        if (!alive.expired() && *alive.lock()) chosen(std::move(choice));
    };
    if (filePanelPresenter()) filePanelPresenter()(request, choose);
    else showDialog(request, choose);
}

}  // namespace

void FilePanel::save(const std::shared_ptr<Window>& parent, SaveOptions options, Completion done) {
    Request request{Request::Kind::save, std::move(options.title), std::move(options.proposedName), {}, {}, parent, startFolder()};
    for (auto type : options.types) request.nameFilters.push_back(filterLabel(type));
    if (!options.types.empty()) request.defaultSuffix = suffix(options.types.front());
    present(std::move(request), std::move(done), std::move(options.bytes));
}

void FilePanel::open(const std::shared_ptr<Window>& parent, OpenOptions options, Completion done) {
    Request request{Request::Kind::open, std::move(options.title), {}, {}, {}, parent, startFolder()};
    // One filter offering every type, then each on its own.
    if (options.types.size() > 1) {
        std::string patterns;
        for (auto type : options.types) patterns += (patterns.empty() ? "*." : " *.") + suffix(type);
        request.nameFilters.push_back(text("Backup Files") + " (" + patterns + ")");
    }
    for (auto type : options.types) request.nameFilters.push_back(filterLabel(type));
    present(std::move(request), std::move(done), {});
}

bool FilePanel::isPanelOpen() { return current() != nullptr; }

void FilePanel::setTextLookup(std::function<std::string(std::string_view)> lookup, std::function<std::string()> language) {
    texts() = {std::move(lookup), std::move(language)};
}

void FilePanel::setPresenter(Presenter p) { filePanelPresenter() = std::move(p); }

void FilePanel::windowOrderedOut(const Window& window) {
    auto& panel = current();
    if (panel && panel->parent.lock().get() == &window) finish(cancelled(), Ending::parentLeaving);
}

}  // namespace vintrel::ui
