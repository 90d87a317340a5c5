// Tests for decoding terminal key sequences into PC key codes.
#include "platform/keys/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/keys/keyboard.h"

namespace dalwick::platform {
namespace {

// Feeds byte strings to a KeyDecoder and compares the keys that come out, for the sysop's terminal
// and for the caller's line. Decode and DecodeCaller make a fresh decoder, feed it once, flush it
// and drain it; the tests of split reads and waits drive Feed, Flush and Drain themselves, because
// the order of those calls is what they check. Comparing whole key lists makes a surplus key fail
// as surely as a missing one. The random test checks the form of the keys instead of their values.
std::string Ext(Scan scan) {
  return ExtendedKey(scan);
}

// An empty string from Next marks the end of the queue. A zero byte cannot be mistaken for it: an
// extended key is two bytes long, and a NUL from the caller's line is a string of length one.
std::vector<std::string> Drain(KeyDecoder& decoder) {
  std::vector<std::string> keys;
  for (std::string key = decoder.Next(); !key.empty(); key = decoder.Next()) keys.push_back(key);
  return keys;
}

// Decodes bytes that came in one read, then lets the wait run out.
std::vector<std::string> Decode(std::string_view bytes) {
  // The default source is the sysop's terminal, so UTF-8, DEL and Alt sent as Esc and a letter are
  // translated here.
  KeyDecoder decoder;
  decoder.Feed(bytes);
  // Without the flush a lone Esc or a half sequence would stay in the buffer and Drain would not
  // see it.
  decoder.Flush();
  return Drain(decoder);
}

TEST(KeyDecoder, DecodesTheSequencesOfCommonTerminals) {
  struct Case {
    const char* terminal;
    std::string bytes;
    std::string key;
  };
  // A modified key counts as the plain one: "ESC [ 1 ; 2 R" has the parameters "1;2" and the final
  // letter R, which gives F3. The bytes C3 A9 make U+00E9, which is 82 in code page 437, while a
  // bare 82 cannot lead a UTF-8 character and passes through as it is. The Alt-1 literal is
  // written in two parts because a hex escape would take the digit in.
  const Case cases[] = {
      {"xterm", "\x1b[A", Ext(Scan::kUp)},
      {"xterm", "\x1b[B", Ext(Scan::kDown)},
      {"xterm", "\x1b[C", Ext(Scan::kRight)},
      {"xterm", "\x1b[D", Ext(Scan::kLeft)},
      {"xterm application cursor", "\x1bOA", Ext(Scan::kUp)},
      {"xterm application cursor", "\x1bOD", Ext(Scan::kLeft)},
      {"xterm", "\x1b[H", Ext(Scan::kHome)},
      {"xterm application", "\x1bOH", Ext(Scan::kHome)},
      {"xterm", "\x1bOR", Ext(Scan::kF3)},
      {"xterm", "\x1bOS", Ext(Scan::kF4)},
      {"xterm", "\x1b[15~", Ext(Scan::kF5)},
      {"xterm", "\x1b[18~", Ext(Scan::kF7)},
      {"xterm", "\x1b[19~", Ext(Scan::kF8)},
      {"xterm", "\x1b[20~", Ext(Scan::kF9)},
      {"xterm", "\x1b[21~", Ext(Scan::kF10)},
      {"xterm Shift-F3", "\x1b[1;2R", Ext(Scan::kF3)},
      {"xterm Ctrl-Up", "\x1b[1;5A", Ext(Scan::kUp)},
      {"screen, tmux, PuTTY", "\x1b[1~", Ext(Scan::kHome)},
      {"rxvt", "\x1b[7~", Ext(Scan::kHome)},
      {"PuTTY", "\x1b[13~", Ext(Scan::kF3)},
      {"PuTTY", "\x1b[14~", Ext(Scan::kF4)},
      {"Linux console", "\x1b[[C", Ext(Scan::kF3)},
      {"Linux console", "\x1b[[D", Ext(Scan::kF4)},
      {"Linux console", "\x1b[[E", Ext(Scan::kF5)},
      {"Linux console", "\x1b[1~", Ext(Scan::kHome)},
      {"any, Alt as Esc prefix", "\x1bx", Ext(Scan::kAltX)},
      {"any, Alt as Esc prefix", "\x1bX", Ext(Scan::kAltX)},
      {"any, Alt as Esc prefix", "\x1bn", Ext(Scan::kAltN)},
      {"any, Alt with a digit",
       "\x1b"
       "1",
       Ext(AltScanCode('1'))},
      {"keypad Enter", "\x1bOM", "\r"},
      {"keypad 5", "\x1bOu", "5"},
      {"Enter", "\r", "\r"},
      {"Enter through icrnl", "\n", "\r"},
      {"Backspace as DEL", "\x7f", "\x08"},
      {"Backspace as BS", "\x08", "\x08"},
      {"Tab", "\t", "\t"},
      {"Ctrl-C", "\x03", "\x03"},
      {"Ctrl-@ (Ctrl-Space), as the PC gives it", std::string(1, '\0'), Ext(Scan::kCtrlAt)},
      {"lone Esc", "\x1b", "\x1b"},
      {"letter", "a", "a"},
      {"UTF-8 e acute", "\xC3\xA9", "\x82"},
      {"UTF-8 pound sign", "\xC2\xA3", "\x9C"},
      {"UTF-8 box corner", "\xE2\x95\x94", "\xC9"},
      {"code page 437 terminal", "\x82", "\x82"},
  };
  for (const Case& c : cases) {
    // The first byte is left out to keep Esc out of the trace; substr(1) needs at least one byte
    // in each case, and gives an empty text for a one-byte key.
    SCOPED_TRACE(std::string(c.terminal) + ": " + c.bytes.substr(1));
    EXPECT_EQ(Decode(c.bytes), std::vector<std::string>{c.key});
  }
}

TEST(KeyDecoder, DropsSequencesThatAreNoKeys) {
  // These fail to be keys at different points: 200 and 99 have no entry in TildeKey, "?" and "<"
  // make the parameters not plain, "z" lies past the keypad letters p to y, and "Z" after "ESC [
  // [" is outside A to E. Each must still be consumed up to its last byte.
  const char* cases[] = {
      "\x1b[200~",   // start of a bracketed paste
      "\x1b[?1;2c",  // a device attributes answer
      "\x1b[<0;3;4M", "\x1b[99~", "\x1bOz",
      "\xE2\x82\xAC",  // the euro sign: not in code page 437
      "\x1b[[Z",
  };
  for (const char* bytes : cases) {
    SCOPED_TRACE(bytes + 1);
    EXPECT_TRUE(Decode(bytes).empty());
  }
}

TEST(KeyDecoder, SeveralKeysInOneRead) {
  EXPECT_EQ(Decode("ab\x1b[A\x1bOR\r"),
            (std::vector<std::string>{"a", "b", Ext(Scan::kUp), Ext(Scan::kF3), "\r"}));
  // Esc has no Alt code, so the first Esc is given alone and only that byte is removed; the second
  // is then free to start the cursor sequence.
  EXPECT_EQ(Decode("\x1b\x1b[B"), (std::vector<std::string>{"\x1b", Ext(Scan::kDown)}));
  EXPECT_EQ(Decode("\x1b."), (std::vector<std::string>{"\x1b", "."}));
}

TEST(KeyDecoder, SequenceSplitAcrossReadsWaitsForItsEnd) {
  const std::string bytes = "\x1b[21~x\xE2\x95\x94";
  // The nine bytes are cut at each inner position, 1 to 8, which includes cuts inside the escape
  // sequence and inside the three-byte character.
  for (std::size_t split = 1; split < bytes.size(); ++split) {
    SCOPED_TRACE(split);
    KeyDecoder decoder;
    decoder.Feed(bytes.substr(0, split));
    std::vector<std::string> keys = Drain(decoder);
    decoder.Feed(bytes.substr(split));
    for (const std::string& key : Drain(decoder)) keys.push_back(key);
    // There is no Flush in this test, so the second read by itself must complete whatever the
    // first left waiting.
    EXPECT_FALSE(decoder.Pending());
    EXPECT_EQ(keys, (std::vector<std::string>{Ext(Scan::kF10), "x", "\xC9"}));
  }
}

TEST(KeyDecoder, EscWaitsUntilFlush) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_TRUE(decoder.Pending());
  // Asking too early gives an empty string and leaves the Esc waiting, so the flush below can
  // still deliver it.
  EXPECT_EQ(decoder.Next(), "");
  decoder.Flush();
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Next(), "\x1b");
}

TEST(KeyDecoder, HalfSequencesAtTheWaitsEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> keys;
  };
  // Only a sequence of exactly two bytes falls back to typed keys. With "ESC [ 1" a parameter has
  // already come, so the whole of it is dropped.
  const Case cases[] = {
      {"\x1b[", {"\x1b", "["}}, {"\x1bO", {Ext(AltScanCode('o'))}},  // Alt-O
      {"\x1b[1", {}},           {"\x1b[[", {}},
      {"\xE2\x95", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(1));
    EXPECT_EQ(Decode(c.bytes), c.keys);
  }
}

TEST(KeyDecoder, OverlongSequenceIsDroppedAndDecodingGoesOn) {
  // The scan gives up at index 32 and erases the 32 bytes before it. The other 70 digits are
  // skipped one at a time, "~" ends the skipping as a final byte, and "a" is read as a key.
  const std::string noise = "\x1b[" + std::string(100, '1');
  EXPECT_EQ(Decode(noise + "~a"), std::vector<std::string>{"a"});
}

TEST(KeyDecoder, ByteByByteGivesWhatOneReadGives) {
  const std::string bytes =
      "a\x1b[A\x1bOR\x1b[[C\x1b[13~\x1bx\xC3\xA9\x7f\r\x1b[1;5D\x1b[200~pasted\x1b[201~z";
  KeyDecoder decoder;
  for (char c : bytes) decoder.Feed(std::string_view(&c, 1));
  decoder.Flush();
  EXPECT_EQ(Drain(decoder), Decode(bytes));
  // The count guards against both ways losing the same keys: ten up to the modified Left, six from
  // "pasted" and the last "z" make 17, and the two paste markers add nothing.
  EXPECT_EQ(Decode(bytes).size(), 17u);
}

TEST(KeyDecoder, AnyBytesGiveOnlyWellFormedKeys) {
  // Line noise, mouse reports, half sequences in any split: every key is one
  // non-zero character or a zero and a scan code, and nothing is left behind.
  std::mt19937 random(1993);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::string bytes;
    // Lengths run from 0 to 63, so a round may also flush a decoder that was given nothing.
    const int length = static_cast<int>(random() % 64);
    for (int i = 0; i < length; ++i) {
      // Three picks in eight give a byte that starts or continues a sequence; purely random bytes
      // would seldom form one.
      const unsigned pick = random() % 8;
      bytes += pick == 0   ? '\x1b'
               : pick == 1 ? '['
               : pick == 2 ? 'O'
                           : static_cast<char>(random() % 256);
    }
    KeyDecoder decoder;
    std::size_t at = 0;
    std::vector<std::string> keys;
    while (at < bytes.size()) {
      const std::size_t chunk = 1 + random() % 5;
      // substr stops at the end of the string, so the last chunk may be shorter than asked, and
      // "at" may step past the end and finish the loop.
      decoder.Feed(std::string_view(bytes).substr(at, chunk));
      at += chunk;
      for (const std::string& key : Drain(decoder)) keys.push_back(key);
    }
    decoder.Flush();
    for (const std::string& key : Drain(decoder)) keys.push_back(key);
    EXPECT_FALSE(decoder.Pending());
    for (const std::string& key : keys) {
      // The rule for one-byte keys holds for the sysop's terminal, where a zero byte becomes the
      // extended key kCtrlAt. The caller's line would pass the zero on as a key.
      if (key.size() == 2) {
        EXPECT_EQ(key[0], '\0');
        EXPECT_NE(key[1], '\0');
      } else {
        ASSERT_EQ(key.size(), 1u);
        EXPECT_NE(key[0], '\0');
      }
    }
  }
}

// Decodes what came from the caller's line in one read, then lets the wait run out.
std::vector<std::string> DecodeCaller(std::string_view bytes) {
  KeyDecoder decoder(KeySource::kCallerLine);
  decoder.Feed(bytes);
  decoder.Flush();
  return Drain(decoder);
}

TEST(KeyDecoder, CallerTerminalsSendOneKeyPerSequence) {
  // Each sequence is taken whole: a key, or nothing for one that is no key;
  // the "y" after it always comes through on its own.
  struct Case {
    const char* terminal;
    std::string bytes;
    std::vector<std::string> keys;
  };
  const std::string y = "y";
  // The cursor-position answer has the same form as a modified F3, parameters and a final R, so it
  // is expected as F3.
  const Case cases[] = {
      {"VT100/xterm Up", "\x1b[A", {Ext(Scan::kUp), y}},
      {"VT100/xterm Down", "\x1b[B", {Ext(Scan::kDown), y}},
      {"VT100 application cursor", "\x1bOC", {Ext(Scan::kRight), y}},
      {"VT100 PF1", "\x1bOP", {Ext(Scan::kF1), y}},
      {"xterm Home", "\x1b[H", {Ext(Scan::kHome), y}},
      {"xterm Ctrl-Left", "\x1b[1;5D", {Ext(Scan::kLeft), y}},
      {"xterm F5", "\x1b[15~", {Ext(Scan::kF5), y}},
      {"PuTTY Home", "\x1b[1~", {Ext(Scan::kHome), y}},
      {"PuTTY F1", "\x1b[11~", {Ext(Scan::kF1), y}},
      {"Linux console F1", "\x1b[[A", {Ext(Scan::kF1), y}},
      {"Linux console F5", "\x1b[[E", {Ext(Scan::kF5), y}},
      {"SyncTERM End", "\x1b[K", {Ext(Scan::kEnd), y}},
      {"SyncTERM Page Down", "\x1b[U", {Ext(Scan::kPageDown), y}},
      {"SyncTERM Insert", "\x1b[@", {Ext(Scan::kInsert), y}},
      {"a cursor-position answer", "\x1b[24;80R", {Ext(Scan::kF3), y}},
      {"a device attributes answer", "\x1b[?1;2c", {y}},
      {"the start of a paste", "\x1b[200~", {y}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    EXPECT_EQ(DecodeCaller(c.bytes + "y"), c.keys);
  }
}

// The length 7 is given because the text holds a NUL, at which a plain literal would end.
TEST(KeyDecoder, CallerBytesAreKeysAsTheyCome) {
  // No UTF-8 (the line has translated it), DEL, LF and NUL stay themselves,
  // and Esc before anything but a sequence is Esc alone, never Alt.
  EXPECT_EQ(
      DecodeCaller(std::string("a\0\x7f\n\x82\xC3\xA9", 7)),
      (std::vector<std::string>{"a", std::string(1, '\0'), "\x7f", "\n", "\x82", "\xC3", "\xA9"}));
  EXPECT_EQ(DecodeCaller("\x1by"), (std::vector<std::string>{"\x1b", "y"}));
  EXPECT_EQ(DecodeCaller("\x1b\x1b[A"), (std::vector<std::string>{"\x1b", Ext(Scan::kUp)}));
  // A lone Esc, and sequences that stopped half way: Esc, or nothing.
  for (const char* half : {"\x1b", "\x1b[", "\x1bO"}) {
    SCOPED_TRACE(half + 1);
    EXPECT_EQ(DecodeCaller(half), std::vector<std::string>{"\x1b"});
  }
  // More than the two opening bytes have come, so the flush drops them without giving an Esc.
  EXPECT_TRUE(DecodeCaller("\x1b[24;8").empty());
}

TEST(KeyDecoder, ControlStringsAndLongSequencesNeverBecomeKeys) {
  // What a caller's terminal (or a hostile caller) may send at a menu: each
  // is taken whole and gives nothing, and the "y" typed after it is read as
  // "y" alone. The pieces come in separate reads; kQuiet is the wait for the
  // rest of a sequence running out.
  const std::string kQuiet = "(quiet)";
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
  };
  const std::string csi200 = "\x1b[" + std::string(200, '1');
  const std::string osc = "\x1b]2;title 1 2 3";
  // Where a string is left at its Esc, that byte waits in the buffer, since the next one decides
  // between ST and a new sequence. In the last case the second piece has no "ESC [" of its own, so
  // the skipping must carry over from one Feed to the next.
  const Case cases[] = {
      {"a window title ended by ST", {osc + "\x1b\\y"}},
      {"a window title ended by BEL", {osc + "\ay"}},
      {"a window title split at its ST", {osc + "\x1b", "\\y"}},
      {"a window title byte by byte", {"\x1b", "]", "2", ";", "3", "\x1b", "\\", "y"}},
      {"a DCS answer", {"\x1bP1$r0m\x1b\\y"}},
      {"an APC", {"\x1b_Gi=31;OK\x1b\\y"}},
      {"a PM", {"\x1b^privacy 3\x1b\\y"}},
      {"an SOS", {"\x1bXstring 2\x1b\\y"}},
      {"a string cancelled by CAN", {osc + "\x18y"}},
      {"a string cancelled by SUB", {osc + "\x1ay"}},
      {"a string cut off by a sequence that is no key", {osc + "\x1b[?1;2cy"}},
      {"an OSC that never ends, then a key after a quiet moment", {osc, kQuiet, "y"}},
      {"a long OSC that never ends", {"\x1b]52;c;" + std::string(5000, '2'), kQuiet, "y"}},
      {"an OSC left at its Esc", {osc + "\x1b", kQuiet, "y"}},
      {"a 200-byte CSI with its final byte", {csi200 + "my"}},
      {"a 200-byte CSI that never ends, then a key", {csi200, kQuiet, "y"}},
      {"a 200-byte CSI in pieces, then a key", {csi200, csi200.substr(2), kQuiet, "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder(KeySource::kCallerLine);
    std::vector<std::string> keys;
    for (const std::string& piece : c.pieces) {
      if (piece == kQuiet) {
        // Without this call the "y" would be lost: as text inside an open string, or as the final
        // byte of an open control sequence.
        decoder.Flush();
      } else {
        decoder.Feed(piece);
      }
      for (const std::string& key : Drain(decoder)) keys.push_back(key);
    }
    EXPECT_EQ(keys, std::vector<std::string>{"y"});
    // Pending also covers the skipping state, so an empty buffer alone would not satisfy this.
    EXPECT_FALSE(decoder.Pending());
  }
  // A string cut off by a key sequence gives that key.
  EXPECT_EQ(DecodeCaller(osc + "\x1b[A"), std::vector<std::string>{Ext(Scan::kUp)});
  // On the sysop's terminal Esc P and Esc X stay Alt keys; OSC is taken whole.
  EXPECT_EQ(Decode("\x1bX"), std::vector<std::string>{Ext(Scan::kAltX)});
  // AltScanCode folds capitals to small letters, so the capital P sent here matches the code of
  // "p".
  EXPECT_EQ(Decode("\x1bP"), std::vector<std::string>{Ext(AltScanCode('p'))});
  EXPECT_EQ(Decode(osc + "\ax"), std::vector<std::string>{"x"});
}

TEST(AltScanCode, LettersAndDigitsByKeyboardRow) {
  struct Case {
    char key;
    int code;
  };
  // A letter's code is 16 plus its place in the row table: "a" follows ten letters and four
  // fillers, so 16 + 14 = 30. The digit 0 comes after 9, at 129, and "." has no Alt code.
  const Case cases[] = {{'q', 16}, {'p', 25}, {'a', 30}, {'l', 38},  {'z', 44},
                        {'x', 45}, {'N', 49}, {'m', 50}, {'0', 129}, {'.', 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(static_cast<int>(AltScanCode(c.key)), c.code);
  }
  // These tie the named scan codes to the table, where x is 45 and N is 49.
  EXPECT_EQ(AltScanCode('x'), Scan::kAltX);
  EXPECT_EQ(AltScanCode('N'), Scan::kAltN);
}

}  // namespace
}  // namespace dalwick::platform
