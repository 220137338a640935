// The XML-with-XPath layer: parsing with a located error, selection in document order, inner text.
#include <gtest/gtest.h>

#include "platform/xml.h"
#include "scripture_support.h"

namespace quorane {
namespace {

using platform::XmlDocument;

TEST(Xml, ParseErrorNamesLineAndColumn) {
    auto doc = testing::xml().parse(std::string_view("<a>\n  <b></a>"));
    ASSERT_FALSE(doc);
    EXPECT_NE(doc.error().find("line 2"), std::string::npos) << doc.error();
    EXPECT_NE(doc.error().find("does not match"), std::string::npos) << doc.error();

    auto empty = testing::xml().parse(std::string_view(""));
    ASSERT_FALSE(empty);
    EXPECT_NE(empty.error().find("no root element"), std::string::npos) << empty.error();
}

TEST(Xml, InnerTextJoinsAllTextInside) {
    // Whitespace between elements is text too; CDATA counts; comments do not.
    auto doc = testing::xml().parse(std::string_view("<r><a>x<b>y<![CDATA[<z>]]></b> <!-- no --><c/>w&amp;</a></r>"));
    ASSERT_TRUE(doc) << doc.error();
    auto nodes = doc->select("//a");
    ASSERT_TRUE(nodes);
    ASSERT_EQ(nodes->size(), 1u);
    EXPECT_EQ(nodes->front().innerText(), "xy<z> w&");
    EXPECT_EQ(doc->evaluateString("string(//a)").value(), "xy<z> w&");
}

TEST(Xml, SelectsInDocumentOrderAndRefusesBadXPath) {
    auto doc = testing::xml().parse(std::string("<r><x>1</x><g><x>2</x></g><x>3</x></r>"));
    ASSERT_TRUE(doc);
    auto nodes = doc->select("//g/x | //r/x");
    ASSERT_TRUE(nodes);
    std::string order;
    for (auto& n : *nodes) order += n.innerText();
    EXPECT_EQ(order, "123");

    auto bad = doc->select("//x[");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().find("//x["), std::string::npos);
    EXPECT_FALSE(doc->select("count(//x)"));  // a number is not a node set
}

TEST(Xml, DeclaredEncodingIsConvertedToUtf8) {
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>G\xEAnesis</a>";
    auto doc = testing::xml().parse(std::string_view(latin1));
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->root().innerText(), "G\xC3\xAAnesis");
}

// A document from outside is bounded before it is parsed (its tags, each of which becomes a node) and once
// parsed (how deep its elements nest): a small zip of "<a/>" cannot make the parser take gigabytes.
TEST(Xml, DocumentsOverTheirBoundsAreRefused) {
    std::string many = "<r>";
    for (int i = 0; i < 4'100'000; ++i) many += "<a/>";
    many += "</r>";
    auto flat = testing::xml().parse(std::string_view(many));
    ASSERT_FALSE(flat);
    EXPECT_NE(flat.error().find("too many elements"), std::string::npos) << flat.error();
    std::string deep, shallow;
    for (int i = 0; i < 1002; ++i) deep += "<a>";
    for (int i = 0; i < 1002; ++i) deep += "</a>";
    for (int i = 0; i < 1000; ++i) shallow += "<a>";
    shallow += "x";
    for (int i = 0; i < 1000; ++i) shallow += "</a>";
    auto nested = testing::xml().parse(std::string(deep));
    ASSERT_FALSE(nested);
    EXPECT_NE(nested.error().find("nests elements too deeply"), std::string::npos) << nested.error();
    EXPECT_TRUE(testing::xml().parse(std::string(shallow)));
}

}  // namespace
}  // namespace quorane
