// Reading and writing "parameters.xml", and the per-setting read, write, log and save members.
#include "foundation/parameter_file.h"

#include "foundation/file_generations.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/setting_controls.h"
#include "foundation/settings_catalogue.h"
#include "foundation/text_conversion.h"
#include "foundation/version_data.h"
#include "foundation/xml_helpers.h"
#include "platform/ui/window_layer.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A control that shows a stored setting and must follow what was read or written.
using ControlUpdate = std::variant<const BoolCheckParameter*, const IntComboParameter*, const StringEditParameter*>;

// Per thread, since a save may nest inside another operation on the same thread (a single save
// that turns into a full rewrite); only the outermost one releases the lock and updates controls.
thread_local int t_fileLockDepth = 0;
thread_local std::vector<ControlUpdate> t_pendingUpdates;

void lf_applyUpdate(const ControlUpdate& update) {
    if (const auto* check = std::get_if<const BoolCheckParameter*>(&update)) {
        const ui::WindowHandle main = ui::gf_mainWindow();
        if (main == nullptr) return;
        if (const ui::WindowHandle box = ui::gf_controlById(main, (*check)->controlId)) {
            ui::gf_setCheck(box, (*check)->value.load());
        }
    } else if (const auto* combo = std::get_if<const IntComboParameter*>(&update)) {
        gf_refreshIntControl(**combo);
    } else {
        gf_refreshEditControl(*std::get<const StringEditParameter*>(update));
    }
}

// settingsMutex for one load-modify-save of the file; the controls queued meanwhile are updated
// once the outermost holder on this thread has let the lock go.
class FileLock {
public:
    FileLock() {
        settingsMutex.lock();
        ++t_fileLockDepth;
    }
    ~FileLock() {
        std::vector<ControlUpdate> updates;
        if (--t_fileLockDepth == 0) updates.swap(t_pendingUpdates);
        settingsMutex.unlock();
        try {
            for (const ControlUpdate& update : updates) lf_applyUpdate(update);
        } catch (const std::exception& e) {
            gf_logError(fmt::format("updating the settings' controls failed: {}", e.what()));
        } catch (...) {
            gf_logError("updating the settings' controls failed");
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
};

void lf_queueUpdate(ControlUpdate update) {
    if (std::find(t_pendingUpdates.begin(), t_pendingUpdates.end(), update) == t_pendingUpdates.end()) {
        t_pendingUpdates.push_back(update);
    }
}

std::string lf_pathText(const fs::path& path) {
    try {
        return path_to_utf8(path);
    } catch (const std::exception&) {
        return path.string();
    }
}

// The <parameters> element under <root>, or under the document in the old layout.
pugi::xml_node lf_parametersNode(const pugi::xml_document& document) {
    const pugi::xml_node root = document.child("root");
    return root ? root.child("parameters") : document.child("parameters");
}

void lf_appendFailed(std::string_view key, std::string_view value) {
    gf_logLineUnlessStopping(fmt::format("{}adding xml parameter {} with {} failed!", "===> ", key, value));
}

std::string lf_text(bool value) { return value ? "true" : "false"; }
std::string lf_text(std::int32_t value) { return std::to_string(value); }
const std::string& lf_text(const std::string& value) { return value; }

// Root, parameters and parameter, and room for what unknown entries nest below them. Every
// level costs two more blanks of indent on each of its lines when the file is saved, so content
// nested thousands deep would come back hundreds of times its size on every save.
constexpr int keptLevels = 8;

// Set when a save failed, so the file lacks values that memory holds; the next save that
// succeeds writes them all. Guarded by settingsMutex.
bool saveOwed = false;

// Loads the file; a file that exists but does not load is reported, a missing one is not.
// Content nested deeper than keptLevels is dropped (logged).
bool lf_load(pugi::xml_document& document, const fs::path& path) {
    const pugi::xml_parse_result result = document.load_file(path.c_str());
    if (result) {
        if (gf_cutDeeperThan(document, keptLevels)) {
            gf_logError(
                fmt::format("{}: content nested deeper than {} levels is dropped", lf_pathText(path), keptLevels));
        }
        return true;
    }
    std::error_code error;
    if (result.status != pugi::status_file_not_found || fs::exists(path, error)) {
        gf_logError(fmt::format("{} could not be read: {} (offset {})", lf_pathText(path), result.description(),
                                result.offset));
    }
    return false;
}

// Every entry of the key gets the value, or a new one is appended.
void lf_storeEntry(pugi::xml_node parameters, const std::string& key, const std::string& valueText) {
    bool found = false;
    for (pugi::xml_node entry : parameters.children("parameter")) {
        if (gf_attributeString(entry, "name") != key) continue;
        found = true;
        gf_setStringAttribute(entry, "value", valueText);
    }
    if (!found && !gf_appendStringParameter(parameters, key, valueText)) lf_appendFailed(key, valueText);
}

template <typename Setting>
void lf_storeList(const std::vector<Setting*>& list, pugi::xml_node parameters) {
    for (const Setting* setting : list) lf_storeEntry(parameters, setting->name, lf_text(setting->value.load()));
}

// Every stored setting's value from memory; entries of unknown keys stay.
void lf_storeAll(pugi::xml_node parameters) {
    lf_storeList(g_boolParameters, parameters);
    lf_storeList(g_boolCheckParameters, parameters);
    lf_storeList(g_intParameters, parameters);
    lf_storeList(g_intComboParameters, parameters);
    lf_storeList(g_stringParameters, parameters);
    lf_storeList(g_stringEditParameters, parameters);
}

bool lf_saveDocument(pugi::xml_document& document, const fs::path& path) {
    saveOwed = !gf_saveXml(document, path);
    return !saveOwed;
}

// Stores one setting, or every setting while an earlier save is owed. A file that does not load
// or has lost its entries is written whole from memory, so the other settings survive; the old
// layout without <root> is rewritten in the current one.
template <typename Setting>
void lf_saveOne(const Setting& setting) {
    FileLock lock;
    const fs::path path = gf_parametersPath();
    pugi::xml_document document;
    if (!lf_load(document, path)) {
        gf_writeParameters(false);
        return;
    }
    const pugi::xml_node root = document.child("root");
    if (!root) {
        setting.log();
        gf_placeRootLevel();
        return;
    }
    const pugi::xml_node parameters = root.child("parameters");
    if (!parameters) {
        gf_writeParameters(false);
        return;
    }
    if (saveOwed)
        lf_storeAll(parameters);
    else
        lf_storeEntry(parameters, setting.name, lf_text(setting.value.load()));
    setting.log();
    if (!lf_saveDocument(document, path)) gf_logError(fmt::format("saving: {} failed", lf_pathText(path)));
}

template <typename Setting>
void lf_readSwitches(const std::vector<Setting*>& list, const pugi::xml_document& document, pugi::xml_node parameters) {
    for (Setting* setting : list) {
        if (!setting->readFrom(document)) {
            const bool value = setting->value.load();
            if (!gf_appendBoolParameter(parameters, setting->name, value))
                lf_appendFailed(setting->name, lf_text(value));
        }
        if constexpr (std::is_same_v<Setting, BoolCheckParameter>) lf_queueUpdate(setting);
    }
}

template <typename Setting>
void lf_readNumbers(const std::vector<Setting*>& list, const pugi::xml_document& document, pugi::xml_node parameters) {
    for (Setting* setting : list) {
        if (const auto stored = gf_findIntParameter(document, setting->name)) {
            setting->value.store(gf_clamp<std::int32_t>(*setting, *stored));
        } else {
            setting->value.store(setting->defaultValue);
            if (!gf_appendIntParameter(parameters, setting->name, setting->defaultValue)) {
                lf_appendFailed(setting->name, lf_text(setting->defaultValue));
            }
        }
        setting->log();
        if constexpr (std::is_same_v<Setting, IntComboParameter>) lf_queueUpdate(setting);
    }
}

template <typename Setting>
void lf_readTexts(const std::vector<Setting*>& list, const pugi::xml_document& document, pugi::xml_node parameters) {
    for (Setting* setting : list) {
        if (!setting->readFrom(document)) {
            const std::string value = setting->value.load();
            if (!gf_appendStringParameter(parameters, setting->name, value)) lf_appendFailed(setting->name, value);
        }
        if constexpr (std::is_same_v<Setting, StringEditParameter>) lf_queueUpdate(setting);
    }
}

template <typename Setting>
void lf_writeList(const std::vector<Setting*>& list, pugi::xml_node parameters, bool writeDefaults) {
    for (const Setting* setting : list) {
        setting->writeTo(parameters, writeDefaults);
        if constexpr (std::is_same_v<Setting, BoolCheckParameter> || std::is_same_v<Setting, IntComboParameter> ||
                      std::is_same_v<Setting, StringEditParameter>) {
            lf_queueUpdate(setting);
        }
    }
}

void lf_closingBanner() { gf_logLine(gf_starBanner(80, 0, false, true, "")); }

}  // namespace

void gf_resetParameterFile() {
    std::lock_guard lock(settingsMutex);
    saveOwed = false;
}

bool gf_readParameters() {
    FileLock lock;
    gf_logLine(gf_starBanner(70, 0, true, false, "parameters"));
    const fs::path path = gf_parametersPath();
    pugi::xml_document document;
    const bool loaded = lf_load(document, path);
    const pugi::xml_node parameters = loaded ? lf_parametersNode(document) : pugi::xml_node();
    if (!parameters) {
        gf_logLine(fmt::format("{} not found, creating new with default values:", lf_pathText(path)));
        gf_writeParameters(true);
        return true;
    }
    gf_logLine(fmt::format("from '{}'", lf_pathText(path)));
    // Values persist across runs; after a failed save memory is newer than the file.
    if (saveOwed) lf_storeAll(parameters);
    lf_readSwitches(g_boolParameters, document, parameters);
    lf_readSwitches(g_boolCheckParameters, document, parameters);
    lf_readNumbers(g_intParameters, document, parameters);
    lf_readNumbers(g_intComboParameters, document, parameters);
    lf_readTexts(g_stringParameters, document, parameters);
    lf_readTexts(g_stringEditParameters, document, parameters);
    // The values are in memory now; a file that cannot be saved gets them with the next save.
    lf_saveDocument(document, path);
    lf_closingBanner();
    return false;
}

bool gf_setAsideDamagedParameterFile() {
    FileLock lock;
    const fs::path path = gf_parametersPath();
    std::error_code error;
    if (!fs::exists(path, error)) {
        if (!error) return true;
        gf_logError(fmt::format("{} cannot be looked at: {}", lf_pathText(path), error.message()));
        return false;
    }
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_file(path.c_str());
    std::string reason;
    if (!result)
        reason = result.description();
    else if (!lf_parametersNode(document))
        reason = "no <parameters> element";
    else
        return true;
    gf_logError(fmt::format("{} failed to load ({}). Saved as 0.xml and removed.", lf_pathText(path), reason));
    if (!gf_save1GenerationOf(path)) return false;
    // The copy holds the user's settings now, so a file that stays is only overwritten later.
    fs::remove(path, error);
    if (error) gf_logError(fmt::format("removing {} failed: {}", lf_pathText(path), error.message()));
    return true;
}

bool gf_writeParameters(bool writeDefaults) {
    FileLock lock;
    pugi::xml_document document;
    pugi::xml_node parameters = document.append_child("root").append_child("parameters");
    if (writeDefaults) settings::PROGRAM_VERSION.defaultValue.store(g_programVersion.toString());
    lf_writeList(g_boolParameters, parameters, writeDefaults);
    lf_writeList(g_boolCheckParameters, parameters, writeDefaults);
    lf_writeList(g_intParameters, parameters, writeDefaults);
    lf_writeList(g_intComboParameters, parameters, writeDefaults);
    lf_writeList(g_stringParameters, parameters, writeDefaults);
    lf_writeList(g_stringEditParameters, parameters, writeDefaults);
    const fs::path path = gf_parametersPath();
    const bool saved = lf_saveDocument(document, path);
    if (!saved) gf_logError(fmt::format("saving: {} failed", lf_pathText(path)));
    lf_closingBanner();
    return saved;
}

// Switches.

bool BoolParameter::readFrom(const pugi::xml_document& document) {
    const auto stored = gf_findBoolParameter(document, name);
    value.store(stored.value_or(defaultValue));
    log();
    return stored.has_value();
}

bool BoolParameter::writeTo(pugi::xml_node parameters, bool writeDefaults) const {
    const bool appended = gf_appendBoolParameter(parameters, name, writeDefaults ? defaultValue : value.load());
    if (!appended) lf_appendFailed(name, lf_text(value.load()));
    log();
    return appended;
}

void BoolParameter::log() const { gf_logLineUnlessStopping(fmt::format("{}={}", name, value.load())); }

void BoolParameter::save() const { lf_saveOne(*this); }

// Whole numbers.

template <typename T>
bool IntParameter<T>::writeTo(pugi::xml_node parameters, bool writeDefaults) const {
    const bool appended = gf_appendIntParameter(parameters, name, writeDefaults ? defaultValue : value.load());
    if (!appended) lf_appendFailed(name, lf_text(value.load()));
    log();
    return appended;
}

template <typename T>
void IntParameter<T>::log() const {
    gf_logLineUnlessStopping(fmt::format("{}={}", name, value.load()));
}

template <typename T>
void IntParameter<T>::save() const {
    lf_saveOne(*this);
}

template struct IntParameter<std::int32_t>;

// Texts.

bool StringParameter::readFrom(const pugi::xml_document& document) {
    std::lock_guard lock(settingsMutex);
    const auto stored = gf_findStringParameter(document, name);
    value.store(stored ? *stored : defaultValue.load());
    log();
    return stored.has_value();
}

bool StringParameter::writeTo(pugi::xml_node parameters, bool writeDefaults) const {
    std::lock_guard lock(settingsMutex);
    const std::string current = value.load();
    const bool appended = gf_appendStringParameter(parameters, name, writeDefaults ? defaultValue.load() : current);
    if (!appended) lf_appendFailed(name, current);
    log();
    return appended;
}

void StringParameter::log() const { gf_logLineUnlessStopping(fmt::format("{}=\"{}\"", name, value.load())); }

void StringParameter::save() const { lf_saveOne(*this); }

void StringParameter::setAndSave(std::string text) {
    FileLock lock;
    value.store(std::move(text));
    save();
}

void gf_placeRootLevel() {
    gf_logLine("\nPlacing a root level around a new parameters.xml to make it 100% xml compliance\n");
    // The new file replaces the old one in a single rename, so the old one is not removed first:
    // a failed write then leaves the user's settings in place.
    gf_writeParameters(false);
}
