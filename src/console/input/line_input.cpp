// The input request: prompt, edit, new line, conversion under the conversion
// trap, and the refusals.
#include "console/input/line_input.h"

#include "console/errors/run_error.h"
#include "console/input/line_editor.h"
#include "console/numbers/number_conversion.h"
#include "console/screen/output_batch.h"
#include "console/screen/screen.h"

namespace lpda {

namespace {

std::string read_answer(std::string_view input_prompt, bool question_mark) {
    {
        SingleUpdate batch;
        put_text(input_prompt);
        if (question_mark) put_text("? ");
    }
    std::string answer = edit_line();
    // The answer's row is finished here. With a redirected output and a
    // terminal keyboard the view of the answer has moved on already (see
    // stream_answer_view.h); a terminal in its line mode has ended the row
    // itself with its echo of Enter.
    if (answer_shown_by_terminal()) console().stream_col = 1;
    else new_line();
    return answer;
}

std::size_t skip_spaces(std::string_view s, std::size_t i) {
    while (i < s.size() && s[i] == ' ') ++i;
    return i;
}

void refuse(int code) {
    SingleUpdate batch;
    if (code != 0) {
        new_line();
        put_text(message_text(code));
    }
    new_line();
    put_text("Redo from start");
    new_line();
}

// The conversion trap: converts the answer, and a run-time error on the way
// refuses it instead of ending the run. Gives false (after the refusal) when
// the answer cannot be taken.
template <typename Convert>
bool conversion_trap(std::string_view answer, Convert&& conversion) {
    std::size_t next = 0;
    try {
        next = conversion(answer);
    } catch (const RunError& fault) {
        refuse(fault.code);
        return false;
    }
    if (skip_spaces(answer, next) != answer.size()) {
        refuse(0);
        return false;
    }
    return true;
}

}  // namespace

float input_number(std::string_view input_prompt, bool question_mark) {
    for (;;) {
        const std::string answer = read_answer(input_prompt, question_mark);
        float value = 0.0f;
        if (conversion_trap(answer, [&](std::string_view a) {
                const ConvertedNumber n = convert_number(a);
                value = n.value;
                return n.next;
            }))
            return value;
    }
}

std::string input_line(std::string_view input_prompt, bool question_mark) {
    for (;;) {
        const std::string answer = read_answer(input_prompt, question_mark);
        std::string text;
        if (conversion_trap(answer, [&](std::string_view a) {
                TextItem item = take_text_item(a);
                text = std::move(item.text);
                return item.next;
            }))
            return text;
    }
}

}  // namespace lpda
