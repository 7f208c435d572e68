/*
 * Tests the table-driven property access that objects get from IObjectWithProperties. Each class
 * marked with QUARL_PROPERTY_TABLE defines staticPropertyTable() as a function-local static built
 * by extendPropertyTable<Base>, which puts the base's rows first and the class's own rows after
 * them. Each row binds a free setter and getter, taking the concrete class, through
 * propertyDescriptor template arguments. Lookup by name or index, counts and names all read that
 * table. The tests cover the order in which tables are first built, the empty interface table,
 * duplicate names, exact name matching, indexes past the end, values of the wrong kind, and
 * reaching the object through a non-leading base.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/PropertyDataTypes.h"
#include "engine/core/PropertyTable.h"
#include "tests/properties/PropertyTestSupport.h"

using namespace quarl;

namespace {

// Reads names by index from 0 to getPropertyCount()-1, so a table's row order can be compared as
// one vector.
std::vector<std::string> names(const IObjectWithProperties& object) {
  std::vector<std::string> result;
  for (u32 i = 0; i < object.getPropertyCount(); ++i) result.push_back(object.getPropertyName(i).c_str());
  return result;
}

using quarl::test::boolValue;
using quarl::test::intValue;

// A first polymorphic base, so the property interface does not sit at the start of the object
// and a setter that reached the object through the wrong pointer would write elsewhere.
struct Unrelated {
  // The virtual destructor makes this a polymorphic first base. The filler values 1 to 5 are
  // checked after a cross-object set, to show that no write landed in this part of the object.
  virtual ~Unrelated() = default;
  u32 filler[5] = {1, 2, 3, 4, 5};
};

// Three classes used only by the build-order test, so no other test builds their tables first.
class OrderRoot : public IReferenceCounted, public IObjectWithProperties {
public:
  // Pairs with the OrderRoot::staticPropertyTable definition further down. Without a table of its
  // own, OrderMiddle resolves to this one.
  QUARL_PROPERTY_TABLE
  s32 a = 0;
  s32 b = 0;
};
// Without its own table, OrderMiddle reports the same rows as OrderRoot, and OrderLeaf extends it
// to reach OrderRoot's rows.
class OrderMiddle : public OrderRoot {};  // no rows of its own
class OrderLeaf : public OrderMiddle {
public:
  QUARL_PROPERTY_TABLE
  s32 c = 0;
};

// Each accessor takes the concrete class by reference. The table stores them per row, so calling
// one through the interface needs the right object pointer.
void setRootA(OrderRoot& o, const PropertyHolder& v) { o.a = propertyToInt(v); }
void getRootA(PropertyHolder& out, const OrderRoot& o) { makeIntProperty(out, o.a); }
void setRootB(OrderRoot& o, const PropertyHolder& v) { o.b = propertyToInt(v); }
void getRootB(PropertyHolder& out, const OrderRoot& o) { makeIntProperty(out, o.b); }
void setLeafC(OrderLeaf& o, const PropertyHolder& v) { o.c = propertyToInt(v); }
void getLeafC(PropertyHolder& out, const OrderLeaf& o) { makeIntProperty(out, o.c); }

}  // namespace

const array<PropertyDescriptor>& OrderRoot::staticPropertyTable() {
  // Built once, on the first call. The interface's rows, which are empty, come first, followed by
  // A and B.
  static const array<PropertyDescriptor> table = extendPropertyTable<IObjectWithProperties>({
      propertyDescriptor<OrderRoot, setRootA, getRootA>("A"),
      propertyDescriptor<OrderRoot, setRootB, getRootB>("B"),
  });
  return table;
}

const array<PropertyDescriptor>& OrderLeaf::staticPropertyTable() {
  // Extends OrderMiddle, which gives A and B from OrderRoot plus C, for three rows.
  static const array<PropertyDescriptor> table = extendPropertyTable<OrderMiddle>({
      propertyDescriptor<OrderLeaf, setLeafC, getLeafC>("C"),
  });
  return table;
}

// Because every table is a function-local static, asking for the leaf first forces the leaf's
// table to build its base tables inside its own initialisation.
TEST(PropertyTable, DerivedTableBuiltFirstStillStartsWithTheBaseRows) {
  OrderLeaf leaf;
  // The first table of this chain ever asked for is the leaf's.
  EXPECT_EQ(names(leaf), (std::vector<std::string>{"A", "B", "C"}));
  OrderMiddle middle;
  OrderRoot root;
  EXPECT_EQ(names(middle), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(names(root), names(middle));

  // Inherited rows work on the derived object.
  leaf.setProperty("B", intValue(7));
  leaf.setProperty("C", intValue(8));
  EXPECT_EQ(leaf.b, 7);
  EXPECT_EQ(leaf.c, 8);
  EXPECT_EQ(propertyToInt(leaf.getProperty("C")), 8);
}

// A class with no table of its own has zero rows. A missing name gives index -1, setting it calls
// nothing, and reading it gives a null holder.
TEST(PropertyTable, InterfaceTableIsEmpty) {
  struct Plain : IObjectWithProperties {};
  Plain plain;
  EXPECT_EQ(plain.getPropertyCount(), 0u);
  EXPECT_EQ(plain.findPropertyIndex("A"), -1);
  plain.setProperty("A", intValue(1));  // ignored
  EXPECT_TRUE(plain.getProperty("A").isNull());
}

namespace {

// Unrelated comes first, so the IObjectWithProperties subobject sits at a non-zero offset inside
// Widget.
class Widget : public Unrelated, public IReferenceCounted, public IObjectWithProperties {
public:
  QUARL_PROPERTY_TABLE
  bool visible = true;
  vector3df position{1, 2, 3};
  s32 level = 5;
  NameId label;
  // Only setVisible increments this, so a count of 0 proves that no rejected name or index reached
  // a setter.
  s32 setterCalls = 0;
};

// Repeats "Level" on purpose: the base row must keep winning.
class FancyWidget : public Widget {
public:
  QUARL_PROPERTY_TABLE
  s32 fancyLevel = 0;
};

// Counts the call before storing, so even a call that stores false is seen.
void setVisible(Widget& w, const PropertyHolder& v) {
  ++w.setterCalls;
  w.visible = propertyToBool(v);
}
void getVisible(PropertyHolder& out, const Widget& w) { makeBoolProperty(out, w.visible); }
void setPosition(Widget& w, const PropertyHolder& v) { w.position = propertyToVector3d(v); }
void getPosition(PropertyHolder& out, const Widget& w) { makeVector3dProperty(out, w.position); }
void setLevel(Widget& w, const PropertyHolder& v) { w.level = propertyToInt(v); }
void getLevel(PropertyHolder& out, const Widget& w) { makeIntProperty(out, w.level); }
// Writes the name through an out-parameter. The tests below show that an int becomes its text and
// a null holder gives id -1.
void setLabel(Widget& w, const PropertyHolder& v) { propertyToNameId(w.label, v); }
void getLabel(PropertyHolder& out, const Widget& w) { makeNamePropertyString(out, w.label); }
void setFancyLevel(FancyWidget& w, const PropertyHolder& v) { w.fancyLevel = propertyToInt(v); }
void getFancyLevel(PropertyHolder& out, const FancyWidget& w) { makeIntProperty(out, w.fancyLevel); }

}  // namespace

const array<PropertyDescriptor>& Widget::staticPropertyTable() {
  // Rows in order at indexes 0 to 3: Visible, Position, Level, Label. IndexPastTheEndIsIgnored
  // asserts the count is 4.
  static const array<PropertyDescriptor> table = extendPropertyTable<IObjectWithProperties>({
      propertyDescriptor<Widget, setVisible, getVisible>("Visible"),
      propertyDescriptor<Widget, setPosition, getPosition>("Position"),
      propertyDescriptor<Widget, setLevel, getLevel>("Level"),
      propertyDescriptor<Widget, setLabel, getLabel>("Label"),
  });
  return table;
}

const array<PropertyDescriptor>& FancyWidget::staticPropertyTable() {
  // Five rows: Widget's four, then the repeated "Level" at index 4, which is bound to fancyLevel.
  static const array<PropertyDescriptor> table = extendPropertyTable<Widget>({
      propertyDescriptor<FancyWidget, setFancyLevel, getFancyLevel>("Level"),
  });
  return table;
}

// Lookup by name returns the first match, index 2. So setProperty("Level") runs setLevel, and only
// setPropertyAt(4) reaches setFancyLevel.
TEST(PropertyTable, DuplicateNameReachesTheBaseRowFirst) {
  FancyWidget w;
  EXPECT_EQ(names(w), (std::vector<std::string>{"Visible", "Position", "Level", "Label", "Level"}));
  EXPECT_EQ(w.findPropertyIndex("Level"), 2);

  w.setProperty("Level", intValue(9));
  EXPECT_EQ(w.level, 9);
  EXPECT_EQ(w.fancyLevel, 0);

  // The derived row is still reachable by index.
  w.setPropertyAt(4, intValue(11));
  EXPECT_EQ(w.fancyLevel, 11);
  EXPECT_EQ(propertyToInt(w.getPropertyAt(4)), 11);
}

TEST(PropertyTable, NamesMatchExactly) {
  Widget w;
  // A case change, a trailing space, a prefix and the empty string each miss. Visible stays true
  // and no setter runs.
  for (const char* name : {"visible", "VISIBLE", "Visible ", "Visibl", ""}) {
    w.setProperty(name, boolValue(false));
    EXPECT_TRUE(w.visible) << name;
    EXPECT_TRUE(w.getProperty(name).isNull()) << name;
  }
  EXPECT_EQ(w.setterCalls, 0);
  w.setProperty("Visible", boolValue(false));
  EXPECT_FALSE(w.visible);
}

TEST(PropertyTable, IndexPastTheEndIsIgnored) {
  Widget w;
  const u32 size = w.getPropertyCount();
  ASSERT_EQ(size, 4u);
  // A name past the end comes back as a reference to the shared emptyStringc(), checked by
  // address.
  EXPECT_TRUE(w.getPropertyName(size).empty());
  EXPECT_EQ(&w.getPropertyName(size), &emptyStringc());
  w.setPropertyAt(size, intValue(1));
  // The largest u32 is ignored in the same way as size itself.
  w.setPropertyAt(0xFFFFFFFFu, intValue(1));
  EXPECT_TRUE(w.getPropertyAt(size).isNull());
  EXPECT_EQ(w.level, 5);
  EXPECT_EQ(w.setterCalls, 0);
}

TEST(PropertyTable, ValueOfAnotherKindStoresTheKindsZero) {
  Widget w;
  PropertyHolder text;
  makeStringProperty(text, "true");
  // A default-built holder holds no value. It is used below as the "no value" input.
  const PropertyHolder none;

  // An int 1 is not a true flag: kinds never convert except through text.
  w.setProperty("Visible", intValue(1));
  EXPECT_FALSE(w.visible);
  // Reset to true before each case, so a false result shows that the setter ran and stored the
  // bool kind's zero.
  w.visible = true;
  w.setProperty("Visible", text);
  EXPECT_FALSE(w.visible);
  w.visible = true;
  w.setProperty("Visible", none);
  EXPECT_FALSE(w.visible);

  // An int given to a vector row stores the zero vector.
  w.setProperty("Position", intValue(4));
  EXPECT_EQ(w.position, vector3df(0, 0, 0));
  w.position = vector3df(1, 2, 3);
  w.setProperty("Position", none);
  EXPECT_EQ(w.position, vector3df(0, 0, 0));

  // A bool given to the int row stores 0, not 1.
  w.setProperty("Level", boolValue(true));
  EXPECT_EQ(w.level, 0);

  // A name takes the text of any kind; no value gives no name.
  w.setProperty("Label", intValue(42));
  EXPECT_EQ(w.label, NameId(stringc("42")));
  w.setProperty("Label", none);
  EXPECT_EQ(w.label.getId(), -1);
}

// Values are written straight into the fields and read back by name. Each getter must reach the
// Widget even though Unrelated sits in front of the interface.
TEST(PropertyTable, GetterReadsTheObjectThroughTheRightBase) {
  Widget w;
  w.level = 12;
  w.position = vector3df(4, 5, 6);
  w.label = NameId(stringc("Hero"));

  EXPECT_EQ(propertyToInt(w.getProperty("Level")), 12);
  EXPECT_EQ(propertyToVector3d(w.getProperty("Position")), vector3df(4, 5, 6));
  EXPECT_EQ(propertyAsString(w.getProperty("Label")), "Hero");
  const PropertyHolder visible = w.getProperty("Visible");
  ASSERT_FALSE(visible.isNull());
  // The holder keeps its kind: EPDT_BOOL for the Visible row.
  EXPECT_EQ(visible->getTypeId(), EPDT_BOOL);
  EXPECT_TRUE(propertyToBool(visible));

  // A value read from one object sets another.
  Widget other;
  // Feeds one object's read into another's set. The filler checks then show the write went to
  // position and left Unrelated untouched.
  other.setProperty("Position", w.getProperty("Position"));
  EXPECT_EQ(other.position, vector3df(4, 5, 6));
  EXPECT_EQ(other.filler[0], 1u);
  EXPECT_EQ(other.filler[4], 5u);
}
