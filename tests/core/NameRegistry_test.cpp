// The registries are process-wide, so these tests use texts of their own and assert ids
// relative to the registry's last id rather than absolute numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ContentKey.h"
#include "engine/core/NameRegistry.h"

namespace quarl {
namespace {

std::vector<s32> rawIds(const array<NameId>& ids) {
  std::vector<s32> out;
  // Raw ids let the cases compare against plain std::vector<s32> values.
  for (u32 i = 0; i < ids.size(); ++i) out.push_back(ids[i].getId());
  return out;
}

// getId assigns the next id to text not seen before.
s32 idOf(const char* text) { return NameRegistry::get().getId(stringc(text)); }

TEST(NameRegistry, NewTextsGetConsecutiveIdsAndRepeatsKeepTheirs) {
  NameRegistry& registry = NameRegistry::get();
  s32 last = registry.getLastId();
  // A first sighting takes last + 1, and a repeat returns the same id without moving the last id.
  EXPECT_EQ(idOf("NameRegistryTest.first"), last + 1);
  EXPECT_EQ(idOf("NameRegistryTest.first"), last + 1);
  EXPECT_EQ(registry.getLastId(), last + 1);
  EXPECT_EQ(idOf("NameRegistryTest.second"), last + 2);
  EXPECT_EQ(registry.getName(last + 1), "NameRegistryTest.first");
  EXPECT_EQ(registry.getName(last + 2), "NameRegistryTest.second");
}

TEST(NameRegistry, EmptyTextIsMinusOneAndTakesNoId) {
  NameRegistry& registry = NameRegistry::get();
  s32 last = registry.getLastId();
  // Empty text maps to −1 without using up an id, matching a default NameId.
  EXPECT_EQ(idOf(""), -1);
  EXPECT_EQ(registry.getLastId(), last);
  EXPECT_EQ(NameId().getId(), -1);
  EXPECT_EQ(NameId(stringc("")), NameId());
}

TEST(NameRegistry, CaseMatters) {
  NameId upper(stringc("NameRegistryTest.Normal"));
  NameId lower(stringc("NameRegistryTest.normal"));
  // Texts that differ only in case get different ids.
  EXPECT_NE(upper, lower);
  EXPECT_EQ(upper, NameId(stringc("NameRegistryTest.Normal")));
  EXPECT_EQ(upper.getName(), "NameRegistryTest.Normal");
}

TEST(NameId, NamesOfUnknownIdsAreTheSharedEmptyString) {
  EXPECT_EQ(NameId().getName(), "");
  const stringc& unknown = NameId(NameRegistry::get().getLastId() + 1000).getName();
  // An unknown id names the shared emptyStringc(), checked by address, so the returned reference
  // stays valid.
  EXPECT_EQ(&unknown, &emptyStringc());
}

TEST(NameId, OrdersAsUnsignedSoNoNameSortsLast) {
  NameId a(stringc("NameRegistryTest.order.a"));
  NameId b(stringc("NameRegistryTest.order.b"));
  // a is interned first, so it has the smaller id.
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);
  // −1 as unsigned is all ones, so the no-name id sorts after every assigned id.
  EXPECT_TRUE(b < NameId());
  EXPECT_FALSE(NameId() < a);

  map<NameId, int> byName;
  byName.insert(NameId(), 0);
  byName.insert(b, 2);
  byName.insert(a, 1);
  std::vector<int> order;
  for (auto& node : byName) order.push_back(node.getValue());
  // The map follows that order: a, then b, then the empty NameId.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
}

TEST(WideNameRegistry, IsIndependentOfTheNarrowOne) {
  s32 narrowLast = NameRegistry::get().getLastId();
  s32 wideLast = WideNameRegistry::get().getLastId();
  // The wide registry keeps its own counter, so the same text gets an id from each registry
  // independently.
  s32 wideId = WideNameRegistry::get().getId(stringw(u"NameRegistryTest/shared.path"));
  EXPECT_EQ(wideId, wideLast + 1);
  EXPECT_EQ(NameRegistry::get().getLastId(), narrowLast);
  EXPECT_EQ(idOf("NameRegistryTest/shared.path"), narrowLast + 1);
  EXPECT_EQ(WideNameRegistry::get().getLastId(), wideLast + 1);
  EXPECT_EQ(WideNameRegistry::get().getId(stringw(u"")), -1);
  // An unknown wide id names the shared empty wide string, checked by address.
  EXPECT_EQ(&WideNameRegistry::get().getName(wideLast + 1000), &getEmptyStringW());
}

TEST(ContentKey, InternsThePathAndRecordsTheOwner) {
  ContentKey empty(nullptr, stringw(u""));
  EXPECT_EQ(empty.getNameId(), -1);
  EXPECT_TRUE(empty.getName().empty());
  EXPECT_EQ(empty.getOwner(), nullptr);
  EXPECT_EQ(ContentKey().getNameId(), -1);

  // The owner is only recorded, never used, so any address will do.
  int ownerStandIn = 0;
  IContentManager* owner = reinterpret_cast<IContentManager*>(&ownerStandIn);
  ContentKey key(owner, stringw(u"NameRegistryTest/scenes/menu.qscn"));
  ContentKey again(nullptr, stringw(u"NameRegistryTest/scenes/menu.qscn"));
  EXPECT_EQ(key.getOwner(), owner);
  // The same path gives the same interned id whatever the owner.
  EXPECT_EQ(key.getNameId(), again.getNameId());
  EXPECT_EQ(key.getName(), u"NameRegistryTest/scenes/menu.qscn");
}

TEST(SplitToNameIds, CutsTrimsAndInterns) {
  s32 a = idOf("NameRegistryTest.split.a");
  s32 b = idOf("NameRegistryTest.split.b");
  s32 c = idOf("NameRegistryTest.split.c");
  struct Case {
    std::string text;
    bool skipEmpty;
    std::vector<s32> expected;
  };
  // Pieces are cut at ';' and stripped of spaces, tabs, CR and LF. An empty piece becomes −1
  // unless skipEmpty is set, and a trailing ';' leaves one empty piece at the end.
  const Case cases[] = {
      {"", false, {-1}},
      {"", true, {}},
      {" NameRegistryTest.split.a ; NameRegistryTest.split.b;;NameRegistryTest.split.c", true, {a, b, c}},
      {" NameRegistryTest.split.a ; NameRegistryTest.split.b;;NameRegistryTest.split.c", false, {a, b, -1, c}},
      {"NameRegistryTest.split.a;", false, {a, -1}},
      {"NameRegistryTest.split.a;", true, {a}},
      {";", false, {-1, -1}},
      {"\tNameRegistryTest.split.c\r\n; \r\n", true, {c}},
  };
  for (const Case& tc : cases)
    EXPECT_EQ(rawIds(splitToNameIds(stringc(tc.text.c_str()), tc.skipEmpty)), tc.expected)
        << "'" << tc.text << "' skipEmpty=" << tc.skipEmpty;

  s32 last = NameRegistry::get().getLastId();
  // A text first seen inside a split is interned with the next id.
  EXPECT_EQ(rawIds(splitToNameIds(stringc("NameRegistryTest.split.new; NameRegistryTest.split.a"), true)),
            (std::vector<s32>{last + 1, a}));
}

TEST(JoinNameIds, JoinsWidenedNamesWithSemicolons) {
  array<NameId> ids;
  // An empty array joins to an empty string.
  EXPECT_TRUE(joinNameIds(ids).empty());

  ids.push_back(NameId(stringc("NameRegistryTest.join.a")));
  EXPECT_EQ(joinNameIds(ids), u"NameRegistryTest.join.a");

  ids.push_back(NameId(NameRegistry::get().getLastId() + 1000));  // never handed out: empty name
  ids.push_back(NameId());
  ids.push_back(NameId(stringc("NameRegistryTest.join.\xE9")));
  // Unknown and default ids contribute empty names, giving three ';' in a row.
  stringw joined = joinNameIds(ids);
  // Widening sign-extends the 8-bit name, as everywhere in the string class.
  std::u16string expected = u"NameRegistryTest.join.a;;;NameRegistryTest.join.";
  // The byte 0xE9 sign-extends to the unit 0xFFE9.
  expected += char16_t(0xFFE9);
  EXPECT_EQ(std::u16string(joined.c_str(), joined.size()), expected);
}

}  // namespace
}  // namespace quarl
