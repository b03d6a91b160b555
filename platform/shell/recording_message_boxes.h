// A message-box presenter for tests: it records every box instead of showing it.
#pragma once

#include "platform/shell/message_box.h"

#include <mutex>
#include <string>
#include <vector>

namespace shell {

struct ShownMessageBox {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::warning;
    friend bool operator==(const ShownMessageBox&, const ShownMessageBox&) = default;
};

// Installs itself on construction and restores stderr on destruction.
class RecordingMessageBoxes : public MessageBoxPresenter {
public:
    RecordingMessageBoxes() { gf_setMessageBoxPresenter(this); }
    ~RecordingMessageBoxes() override { gf_resetMessageBoxPresenter(); }
    RecordingMessageBoxes(const RecordingMessageBoxes&) = delete;
    RecordingMessageBoxes& operator=(const RecordingMessageBoxes&) = delete;

    void show(std::string_view text, std::string_view caption, MessageIcon icon) override {
        std::lock_guard lock(mutex_);
        shown_.push_back({std::string(text), std::string(caption), icon});
    }

    std::vector<ShownMessageBox> shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<ShownMessageBox> shown_;
};

}  // namespace shell
