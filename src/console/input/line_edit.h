// The state of one answer being edited, which the line editor's actions
// (edit_actions.h) change and its views (edit_view.h) show.
#pragma once

#include <string>

namespace lpda {

inline constexpr int max_answer_length = 255;

// Where the text shows while it is edited: on the screen, on the terminal
// while output goes to a stream (stream_answer_view.h), or nowhere (keys and
// output both redirected).
enum class AnswerView { screen, stream_terminal, none };

struct LineEdit {
    std::string text;
    int pos = 0;  // the edit position, 0 .. text length
    bool insert_mode = false;
    std::string collected;  // typed characters not yet put in
    AnswerView view = AnswerView::none;
    int start = 0;  // screen view: the cell of position 0, counted from row 1 column 1 (0-based)
};

}  // namespace lpda
