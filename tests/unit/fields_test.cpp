// Text fields and the number rule, from memory and from files.
#include "core/fields.h"
#include "core/rounding.h"
#include "support/game_reset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Checks how text is split into fields and how a field becomes a number. The helpers read a fixed
// number of fields from a ByteSource, over memory or a file, and copy them into strings for
// comparison. Asking for more fields than the text holds is allowed and gives empty ones. The
// number tests skip the reader and pass characters with their length straight to fieldToNumber,
// some of them on to roundToInt32.
class Fields : public ::testing::Test {
protected:
  void SetUp() override { resetWholeGame(); }
};

// The source keeps its position between reads, so each call to readField goes on where the last
// one stopped. The one static field is reused, and copying by its length keeps stale characters
// out and NUL bytes in.
std::vector<std::string> fieldsOf(ByteSource& source, int count) {
  std::vector<std::string> out;
  static Field field;
  for (int i = 0; i < count; ++i) {
    readField(source, field);
    out.emplace_back(field.text, static_cast<size_t>(field.length));
  }
  return out;
}

std::vector<std::string> fieldsOfText(const std::string& text, int count) {
  ByteSource source = sourceFromText(text.data(), text.size());
  return fieldsOf(source, count);
}

struct FieldCase {
  const char* input;
  std::vector<std::string> fields;
};

TEST_F(Fields, SplitsAsTheGameReadsItsFiles) {
  // Blanks before a field are dropped, but those after a plain field are kept. A closing quote
  // ends the field even without a comma, so "ab"cd gives ab and then cd. A line end also closes an
  // open quote, and \r\n counts as one end.
  const FieldCase cases[] = {
      {"12, \"a,b\" ,x", {"12", "a,b", "x", ""}},
      {"  abc  ,", {"abc  ", ""}},
      {"ab\"cd,e", {"ab\"cd", "e"}},
      {"\"ab\"cd,e", {"ab", "cd", "e"}},
      {"\"open, still\nnext", {"open, still", "next", ""}},
      {"\n\nz", {"", "", "z", ""}},
      {"a\r\nb\rc\n", {"a", "b", "c", "", ""}},
      {"\"q\"\r\nr", {"q", "r"}},
      {"\"q\"  \t\nr", {"q", "r"}},
      {"\t tab\t,", {"tab\t", ""}},
      {"\"\",\"\"", {"", "", ""}},
      {"", {"", "", ""}},
  };
  for (const FieldCase& c : cases) {
    EXPECT_EQ(fieldsOfText(c.input, static_cast<int>(c.fields.size())), c.fields)
        << "input: " << c.input;
  }
}

TEST_F(Fields, FileSourceReadsTheSameFields) {
  const std::string text = "3 ,\"a, b.bmp\"\r\nplain name.bmp  ,\"x\"y\r\n\r\nlast";
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size(), file);
  // Writing left the position at the end, and C requires a reposition before switching from
  // writing to reading.
  std::rewind(file);
  ByteSource source = sourceFromFile(file);
  // The text holds seven fields, counting the empty line; the last two reads are past its end.
  std::vector<std::string> fromFile = fieldsOf(source, 9);
  std::fclose(file);
  EXPECT_EQ(fromFile, fieldsOfText(text, 9));
  EXPECT_EQ(fromFile, (std::vector<std::string>{"3 ", "a, b.bmp", "plain name.bmp  ", "x", "y", "",
                                                "last", "", ""}));
}

TEST_F(Fields, LongFieldIsCutAndItsRestSkipped) {
  for (bool quoted : {false, true}) {
    std::string body(5000, 'k');
    // Index 4095 is the last character kept and 4096 the first one dropped. The other 904 of the
    // 5000 must be skipped up to the separator, or they would come back as the second field.
    body[4095] = 'L';
    body[4096] = 'R';
    std::string text = quoted ? "\"" + body + "\"" : body;
    text += ",next";
    std::vector<std::string> fields = fieldsOfText(text, 2);
    ASSERT_EQ(fields[0].size(), 4096u);
    EXPECT_EQ(fields[0].back(), 'L');
    EXPECT_EQ(fields[1], "next") << (quoted ? "quoted" : "plain");
  }
}

TEST_F(Fields, NulBytesStayInsideTheField) {
  // The explicit length is needed: without it the string would end at the NUL, after one
  // character.
  const std::string text("a\0b,c", 5);
  std::vector<std::string> fields = fieldsOfText(text, 2);
  EXPECT_EQ(fields[0], std::string("a\0b", 3));
  EXPECT_EQ(fields[1], "c");
}

struct NumberCase {
  const char* field;
  double value;
};

TEST_F(Fields, NumberRule) {
  // Reading stops at the first character that does not fit: &hFfz gives 255, and 2e- gives 2
  // because its exponent has no digits. Leading spaces are skipped, but a leading tab gives 0.
  // 0e99999 must be 0, not the NaN of zero times infinity.
  const NumberCase cases[] = {
      {"2.5", 2.5},   {"3.5", 3.5},    {"&H10", 16},   {"&b101", 5},   {"&o17", 15},
      {"&hFfz", 255}, {"&H", 0},       {"&x1", 0},     {"&12", 0},     {"abc", 0},
      {"-7x", -7},    {"  42 ", 42},   {"+3", 3},      {"-.5", -0.5},  {"5.", 5},
      {".", 0},       {"-", 0},        {"1e3", 1000},  {"1E+2x", 100}, {"2e", 2},
      {"2e-", 2},     {"1.5e-1", .15}, {"1.2.3", 1.2}, {"", 0},        {"\t5", 0},
      {"0e99999", 0}, {"1e-999", 0},   {"007", 7},     {"&B2", 0},     {"1 2", 1},
  };
  for (const NumberCase& c : cases) {
    EXPECT_DOUBLE_EQ(fieldToNumber(c.field, std::char_traits<char>::length(c.field)), c.value)
        << "field: \"" << c.field << "\"";
  }
}

TEST_F(Fields, NumbersRoundHalfToEven) {
  // These halves are exact in binary, so each is a true tie and goes to the even neighbour: 2.5 to
  // 2, 3.5 to 4.
  const struct {
    const char* field;
    int32_t rounded;
  } cases[] = {{"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"0.5", 0}, {"1.5", 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(roundToInt32(fieldToNumber(c.field, std::char_traits<char>::length(c.field))),
              c.rounded)
        << c.field;
  }
}

TEST_F(Fields, HugeNumbersStayDefinedAndClamp) {
  // The last text is 10^-4001 * 10^4500 = 10^499. Scaling the digits first would underflow to 0
  // and lose the value, so both exponents must be combined. The &H text with 4094 digits is 4096
  // characters, the longest field the reader returns.
  const std::string huge[] = {"1e999",
                              "&HFFFFFFFFFFFFFFFFFFFF",
                              std::string(400, '9'),
                              "&H" + std::string(4094, 'F'),
                              "1e" + std::string(3000, '9'),
                              "0." + std::string(4000, '0') + "1e4500"};
  for (const std::string& text : huge) {
    double value = fieldToNumber(text.data(), text.size());
    EXPECT_FALSE(std::isnan(value)) << text.substr(0, 30);
    EXPECT_GT(value, 2147483647.0) << text.substr(0, 30);
    EXPECT_EQ(roundToInt32(value), 2147483647) << text.substr(0, 30);
  }
  const std::string negative = "-1e999";
  // The lowest int32_t is written as a subtraction because 2147483648 does not fit a 32-bit int
  // before the minus applies.
  EXPECT_EQ(roundToInt32(fieldToNumber(negative.data(), negative.size())), -2147483647 - 1);
}

} // namespace
