// The decimal separator follows the user's regional settings, read anew on every call.

#include "platform/locale.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

TEST(DecimalSeparatorOnWindows, FollowsTheUsersRegionalSettings)
{
    wchar_t kept[8] = {};
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, kept, 8), 0);

    const struct {
        const wchar_t* setting;
        char separator;
    } cases[] = {
        {L",", ','},
        {L".", '.'},
        {L"::", '.'},      // not a single character
        {L"\u066B", '.'},  // the Arabic decimal separator: not ASCII
    };
    for (const auto& c : cases) {
        // As the user sets it in the regional settings.
        ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, c.setting));
        EXPECT_EQ(platform::DecimalSeparator(), c.separator) << c.separator;
    }
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, kept);
}

}  // namespace
