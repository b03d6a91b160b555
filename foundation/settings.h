// The setting classes: a stored key with its default and current value, the window control that
// shows a setting (or a push button), and the combo settings with their choices.
#pragma once

#include "foundation/settings_value.h"
#include "platform/ui/window_handle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

// The reading, writing, logging and saving members below are those of the parameter file
// (foundation/parameter_file.cpp); the control members those of foundation/setting_controls.cpp.

// Base of every setting and push button: the key in "parameters.xml", or a button's label.
struct Parameter {
    explicit Parameter(std::string key) : name(std::move(key)) {}
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;
    virtual ~Parameter() = default;

    const std::string name;
};

struct BoolParameter : Parameter {
    BoolParameter(std::string key, bool defaultValue_)
        : Parameter(std::move(key)), defaultValue(defaultValue_), value(defaultValue_) {}

    // Takes the entry's value, or the default when the document has none; true when found.
    bool readFrom(const pugi::xml_document& document);
    // Appends the entry (the default when writeDefaults); false when it could not be appended.
    bool writeTo(pugi::xml_node parameters, bool writeDefaults) const;
    void log() const;
    // Stores this one setting in "parameters.xml".
    void save() const;

    const bool defaultValue;
    AtomicValue<bool> value;
};

// A number with its limits; IntParameter<std::int32_t> for whole numbers, FloatParameter for hours.
template <typename T>
struct IntParameter : Parameter {
    IntParameter(std::string key, T defaultValue_, T minimum_, T maximum_)
        : Parameter(std::move(key)),
          defaultValue(defaultValue_),
          minimum(minimum_),
          maximum(maximum_),
          value(defaultValue_) {}

    // Stored only for whole numbers; numbers are read by gf_readParameters itself.
    bool writeTo(pugi::xml_node parameters, bool writeDefaults) const;
    void log() const;
    void save() const;

    const T defaultValue;
    const T minimum;
    const T maximum;
    AtomicValue<T> value;
};

using FloatParameter = IntParameter<float>;

struct StringParameter : Parameter {
    StringParameter(std::string key, std::string defaultValue_)
        : Parameter(std::move(key)),
          builtInDefault(defaultValue_),
          defaultValue(defaultValue_),
          value(std::move(defaultValue_)) {}

    bool readFrom(const pugi::xml_document& document);
    bool writeTo(pugi::xml_node parameters, bool writeDefaults) const;
    void log() const;
    void save() const;
    void setAndSave(std::string text);

    // What the program was built with; defaultValue may be raised at run time (the running
    // version becomes PROGRAM_VERSION's default when a new file is written).
    const std::string builtInDefault;
    GuardedText defaultValue;
    GuardedText value;
};

// The window control of a shown setting or of a push button; handles stay null until the main
// window creates the control.
struct ParameterControl {
    ParameterControl(std::uint16_t controlId_, std::int32_t row_) : controlId(controlId_), row(row_) {}
    ParameterControl(const ParameterControl&) = delete;
    ParameterControl& operator=(const ParameterControl&) = delete;
    virtual ~ParameterControl() = default;

    const std::uint16_t controlId;
    const std::int32_t row;  // y position in client pixels
    ui::WindowHandle window = nullptr;
    ui::WindowProc previousWindowProc = nullptr;  // set only for subclassed edit fields
};

struct BoolCheckParameter : BoolParameter, ParameterControl {
    BoolCheckParameter(std::string key, bool defaultValue_, std::uint16_t controlId_, std::int32_t row_)
        : BoolParameter(std::move(key), defaultValue_), ParameterControl(controlId_, row_) {}
};

// A number picked from a drop-down list; its limits are the first and last choice.
template <typename T>
struct ComboParameter : IntParameter<T>, ParameterControl {
    ComboParameter(std::string key, T defaultValue_, std::vector<T> choices_, std::uint16_t controlId_,
                   std::int32_t row_)
        : IntParameter<T>(std::move(key), defaultValue_, firstOf(choices_), lastOf(choices_)),
          ParameterControl(controlId_, row_),
          choices(std::move(choices_)) {}

    const std::vector<T> choices;

private:
    static T firstOf(const std::vector<T>& c) {
        if (c.empty()) throw std::invalid_argument("combo setting without choices");
        return c.front();
    }
    static T lastOf(const std::vector<T>& c) {
        if (c.empty()) throw std::invalid_argument("combo setting without choices");
        return c.back();
    }
};

struct IntComboParameter : ComboParameter<std::int32_t> {
    using ComboParameter::ComboParameter;

    // Refills the combo box with the choices and selects the value, once the control exists.
    void fillCombo() const;
};

struct FloatComboParameter : ComboParameter<float> {
    using ComboParameter::ComboParameter;
};

struct StringEditParameter : StringParameter, ParameterControl {
    StringEditParameter(std::string key, std::string defaultValue_, std::uint16_t controlId_, std::int32_t row_)
        : StringParameter(std::move(key), std::move(defaultValue_)), ParameterControl(controlId_, row_) {}

    // Shows the value in the edit field. Not while settingsMutex is held: it waits for the window.
    void refresh() const;
};

// An edit-style combo whose entries are filled at run time; whoever fills the list shares it.
struct StringListComboParameter : StringEditParameter {
    StringListComboParameter(std::string key, std::string defaultValue_, std::uint16_t controlId_, std::int32_t row_)
        : StringEditParameter(std::move(key), std::move(defaultValue_), controlId_, row_) {}

    const std::shared_ptr<std::vector<std::string>> texts = std::make_shared<std::vector<std::string>>();
};

// A window button: never stored; its name is its label.
struct PushButton : Parameter, ParameterControl {
    PushButton(std::string label, std::uint16_t controlId_, std::int32_t row_)
        : Parameter(std::move(label)), ParameterControl(controlId_, row_) {}
};

// v limited to the setting's minimum and maximum (a value between two choices stays as it is).
template <typename T>
T gf_clamp(const IntParameter<T>& setting, T v) {
    return std::clamp(v, setting.minimum, setting.maximum);
}

// Position of v among the choices, when it is one of them.
template <typename T>
std::optional<std::size_t> gf_choiceIndex(const ComboParameter<T>& setting, T v) {
    const auto it = std::find(setting.choices.begin(), setting.choices.end(), v);
    if (it == setting.choices.end()) return std::nullopt;
    return static_cast<std::size_t>(it - setting.choices.begin());
}
