/*
 * Holds the Russian wording shown during a run as compile-time string views, plus one function
 * that builds the progress text for the current item.
 */
#pragma once

#include <string>
#include <string_view>

// The controller's fixed texts, exactly as the subject and operator see them.
namespace velmora::Messages {

inline constexpr std::string_view StartHint =
    "Для начала работы с высказываниями опросника нажмите с помощью \"мыши\" кнопку [Старт].";
// The two literals are joined at compile time, so the space before the first closing quote keeps
// the words apart.
inline constexpr std::string_view RateHint = "Для ввода оценок нажмите с помощью \"мыши\" "
                                             "соответствующую кнопку на шкале [2 1 0 1 2].";
inline constexpr std::string_view NextHint = "Для перехода к следующим высказываниям используйте "
                                             "кнопку [Продолжение] или клавишу клавиатуры [Enter].";
inline constexpr std::string_view CodeCaption = "Введите код обследуемого";
inline constexpr std::string_view NameCaption = "Введите Фамилию И.О. обследуемого";
inline constexpr std::string_view ClosingLine1 = "Задание выполнено.";
inline constexpr std::string_view ClosingLine2 = "Спасибо за работу.";

// The total is written into the text and must change together with kItemCount; progress(1) gives
// "1 из 75".
inline std::string progress(int n) {
    return std::to_string(n) + " из 75";
}

} // namespace velmora::Messages
