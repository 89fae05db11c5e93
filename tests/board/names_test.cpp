// Players' names as the board takes and shows them, and the marks it gives sessions.
#include "board/names.h"
#include "board/responses.h"

#include <gtest/gtest.h>

namespace {

using namespace board;

// Holds the name checks, session ids, HTML escaping and time formats to fixed expected values,
// with tables of cases for the names. The two name tests are tied together: whatever
// cleanPlayerName returns must also pass checkPlayerName. The helper here builds names whose
// length in bytes differs from their length in characters.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += piece;
  return out;
}

TEST(PlayerNames, WhatMayBeShownAsItIs) {
  // The limit counts characters, not bytes: 32 times é is 64 bytes and passes, and one more é
  // fails.
  struct Case {
    std::string name;
    bool shown;
  } cases[] = {
      {"Ann", true},
      {"Zoë Ångström", true},
      {"漢字のなまえ", true},
      {std::string(32, 'x'), true},
      {repeat("\xc3\xa9", 32), true},
      {repeat("\xc3\xa9", 33), false},
      {"", false},
      {std::string(33, 'x'), false},
      {"tab\there", false},
      {"del\x7f", false},
      {"c1\xc2\x85", false},          // NEXT LINE, a C1 control
      {"flip\xe2\x80\xae", false},    // RIGHT-TO-LEFT OVERRIDE
      {"isolate\xe2\x81\xa6", false}, // LEFT-TO-RIGHT ISOLATE
      {"latin1 \xe9", false},         // a lone Latin-1 byte is no UTF-8
      {"overlong \xc0\xaf", false},   // '/' in two bytes
      {"surrogate \xed\xa0\x80", false},
      {"beyond \xf4\x90\x80\x80", false},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(checkPlayerName(c.name, why), c.shown) << c.name;
    if (!c.shown) {
      EXPECT_FALSE(why.empty());
    }
  }
}

TEST(PlayerNames, ATypedNameIsCleanedTheSameWay) {
  // Only the escape byte goes from the colour sequence, its printable rest stays. "evil" is a
  // literal of its own because a hex escape runs on over hex digits and would swallow the e.
  struct Case {
    std::string typed;
    std::string shown;
  } cases[] = {
      {"Ann", "Ann"},
      {"  Bob  ", "Bob"},
      {"Ren\xe9", "Ren\xc3\xa9"}, // a Latin-1 console's byte, as the character it was
      {"a\x1b[31mb", "a[31mb"},
      {"\xe2\x80\xae"
       "evil",
       "evil"},
      {"", "anonymous"},
      {"\x01\x02", "anonymous"},
      {std::string(40, 'z'), std::string(32, 'z')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cleanPlayerName(c.typed), c.shown) << c.typed;
    std::string why;
    EXPECT_TRUE(checkPlayerName(cleanPlayerName(c.typed), why)) << why;
  }
}

TEST(SessionIds, AreTheSha256OfTheBytes) {
  EXPECT_EQ(sessionId("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(isSessionId(sessionId("")));
  // The digest of "abc" in capitals is refused, so an id has a single spelling.
  EXPECT_FALSE(isSessionId("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
  EXPECT_FALSE(isSessionId("abc"));
}

TEST(Html, EscapesEverythingThatCouldOpenMarkup) {
  EXPECT_EQ(escapeHtml("<script>alert('x' & \"y\")</script>"),
            "&lt;script&gt;alert(&#39;x&#39; &amp; &quot;y&quot;)&lt;/script&gt;");
}

TEST(Times, AreShownInUtc) {
  // The input is in milliseconds; the shorter form cuts the 40 seconds off and does not round up
  // to 10:48.
  EXPECT_EQ(isoTime(1798195660000), "2026-12-25T10:47:40Z");
  EXPECT_EQ(shownTime(1798195660000), "2026-12-25 10:47 UTC");
}

} // namespace
