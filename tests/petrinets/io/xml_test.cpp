// The XML document layer: file routes, whole-stream reading, the parser's
// treatment of texts, syntax and read failures, lookups by name,
// identifier texts, message texts and storing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <streambuf>

#include "petrinets/io/xml.h"
#include "petrinets/io/xml_nesting.h"
#include "xml_test_support.h"

namespace {

using xml_test::gzip;
using xml_test::write_file;

class XmlLayer : public xml_test::ScratchDir {};

// parse_xml on a file holding `bytes`; the messages it reports go to `messages`.
std::unique_ptr<XMLDoc> parse_text(const std::string& file, const std::string& bytes,
                                   std::string& messages) {
    write_file(file, bytes);
    testing::internal::CaptureStderr();
    std::unique_ptr<XMLDoc> doc = parse_xml(file);
    messages = testing::internal::GetCapturedStderr();
    return doc;
}

std::string first_element_name(const XMLDoc& doc) {
    const rapidxml::xml_node<char>* first = doc.first_node();
    return first ? first->name() : "<none>";
}

// The end of the name alone decides, and it must be exactly ".gz" in lower case. With .GZ,
// .gz.pnml or .gzx the compressed bytes reach the parser unchanged and give a syntax error, while
// plain text under a .gz name still reads.
TEST_F(XmlLayer, NameChoosesTheGzipRoute) {
    const std::string text = "<pnml><net/></pnml>";
    struct Route {
        const char* name;
        std::string bytes;
        const char* first; // "<syntax>" when the bytes are parsed as they are
    };
    const Route routes[] = {
        {"a.pnml", text, "pnml"},
        {"a.pnml.gz", gzip(text), "pnml"},
        {"a.gz", gzip(text), "pnml"},
        {"plain.pnml.gz", text, "pnml"}, // zlib passes uncompressed data through
        {"a.pnml.GZ", gzip(text), "<syntax>"},
        {"a.gz.pnml", gzip(text), "<syntax>"},
        {"a.gzx", gzip(text), "<syntax>"},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        std::string messages;
        std::unique_ptr<XMLDoc> doc = parse_text(path(route.name), route.bytes, messages);
        if (std::string(route.first) == "<syntax>") {
            EXPECT_EQ(doc, nullptr);
            EXPECT_EQ(messages.rfind("\nError: syntax error in an XML file: ", 0), 0u) << messages;
        } else {
            ASSERT_NE(doc, nullptr) << messages;
            EXPECT_EQ(first_element_name(*doc), route.first);
            EXPECT_EQ(messages, "");
        }
    }
}

TEST_F(XmlLayer, MissingFileCannotBeOpened) {
    for (const char* name : {"missing.pnml", "missing.pnml.gz"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse_xml(path(name)), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "\nError: cannot open \"" + path(name) + "\" for input\n");
    }
}

// A null result is kept for failures. White space, declarations, comments, document types and
// processing instructions make no nodes, so these texts give a document whose first_node() is
// null, and callers must test for that.
TEST_F(XmlLayer, DocumentsWithoutElementsHaveNoChildren) {
    const char* const texts[] = {
        "",
        " \n\t\r\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- only a comment -->\n",
        "\xEF\xBB\xBF<!DOCTYPE pnml>\n<?pi data?>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string messages;
        std::unique_ptr<XMLDoc> doc = parse_text(path("e.pnml"), text, messages);
        ASSERT_NE(doc, nullptr) << messages;
        EXPECT_EQ(doc->first_node(), nullptr);
    }
}

// Without the skip these three bytes would count as text before the first element, where the
// parser expects an opening bracket.
TEST_F(XmlLayer, ByteOrderMarkIsSkipped) {
    std::string messages;
    std::unique_ptr<XMLDoc> doc = parse_text(path("b.pnml"), "\xEF\xBB\xBF<pnml/>", messages);
    ASSERT_NE(doc, nullptr) << messages;
    EXPECT_EQ(first_element_name(*doc), "pnml");
}

// The sizes lie one below, at and one above 4194304, and five bytes past its double. A loop that
// reads blocks of that size then meets a short last block, an exactly full one and several in a
// row.
TEST_F(XmlLayer, FilesAroundTheReadBufferSizeAreReadWhole) {
    const std::size_t buffer = 4194304;
    for (std::size_t size : {buffer - 1, buffer, buffer + 1, 2 * buffer + 5}) {
        for (const char* name : {"big.pnml", "big.pnml.gz"}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(size));
            /* <a>xx...x</a> of exactly `size` bytes */
            std::string text = "<a>" + std::string(size - 7, 'x') + "</a>";
            std::string name_text(name);
            bool compressed =
                name_text.size() > 3 && name_text.substr(name_text.size() - 3) == ".gz";
            std::string messages;
            std::unique_ptr<XMLDoc> doc =
                parse_text(path(name), compressed ? gzip(text) : text, messages);
            ASSERT_NE(doc, nullptr) << messages;
            // The two tags take 7 bytes, so a file of 4194305 bytes has a value of 4194298. A lost
            // or repeated block would change this length.
            EXPECT_EQ(std::strlen(doc->first_node()->value()), size - 7);
        }
    }
}

// The value of an element is its first run of text, trimmed at both ends: text after a child
// element is not added, and CDATA sections do not contribute. Character references become UTF-8,
// so number 233, which is 0xE9, gives the two bytes C3 A9.
TEST_F(XmlLayer, TextsAreTrimmedAndTranslated) {
    struct TextCase {
        const char* element;
        const char* value;
    };
    const TextCase cases[] = {
        {"<t>  a b  </t>", "a b"},
        {"<t>\n\t x \r\n</t>", "x"},
        {"<t>&lt;&gt;&amp;&apos;&quot;</t>", "<>&'\""},
        {"<t>&#65;&#x42;&#233;</t>", "AB\xC3\xA9"},
        {"<t><![CDATA[data]]></t>", ""},
        {"<t><![CDATA[data]]> text </t>", "text"},
        {"<t>first<x/>second</t>", "first"},
        {"<t/>", ""},
        {"<t>   </t>", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.element);
        std::string messages;
        std::unique_ptr<XMLDoc> doc = parse_text(path("t.pnml"), c.element, messages);
        ASSERT_NE(doc, nullptr) << messages;
        EXPECT_STREQ(XMLNode(doc->first_node()).value(), c.value);
    }
}

// Indentation between elements leaves no trace, so the first child is n and not the line break
// before it. Other text does make a sibling, so code that steps through children must expect nodes
// with an empty name.
TEST_F(XmlLayer, WhiteSpaceOnlyTextMakesNoNode) {
    std::string messages;
    std::unique_ptr<XMLDoc> doc = parse_text(path("w.pnml"), "<p>\n  <n/> x <m/></p>", messages);
    ASSERT_NE(doc, nullptr) << messages;
    XMLNode first = XMLNode(doc->first_node()).first_child();
    EXPECT_STREQ(first.name(), "n");
    EXPECT_STREQ(first.next_sibling().name(), "") << "the text x is a node without a name";
    EXPECT_STREQ(first.next_sibling().value(), "x");
}

// The brackets hold the text from the place where the parser stopped: for x=1 that is the 1, where
// a quote was expected. The number 1114112 is 0x110000, one past the last Unicode code point, and
// is reported from the start of its reference.
TEST_F(XmlLayer, SyntaxErrorsNameTheReasonAndTheRest) {
    struct SyntaxCase {
        const char* text;
        const char* message;
    };
    const SyntaxCase cases[] = {
        {"<a><b></a>\n", "invalid closing tag name (>\n)"},
        {"<a>", "unexpected end of data ()"},
        {"<a></a>text", "expected < (text)"},
        {"<a x></a>", "expected = (></a>)"},
        {"<a x=1/>", "expected ' or \" (1/>)"},
        {"<a>&#xZZ;</a>", "expected ; (ZZ;</a>)"},
        {"<a>&#1114112;</a>", "invalid numeric character entity (&#1114112;</a>)"},
        {"< a/>", "expected element name ( a/>)"},
        {"<a =\"1\"/>", "expected > (=\"1\"/>)"},
    };
    for (const SyntaxCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string messages;
        EXPECT_EQ(parse_text(path("s.pnml"), c.text, messages), nullptr);
        EXPECT_EQ(messages,
                  std::string("\nError: syntax error in an XML file: ") + c.message + "\n");
    }
}

// A stream buffer whose reading fails after `good` bytes.
class FailingBuffer : public std::streambuf {
  public:
    // The bytes are handed out first: underflow is called once they are used up, or at the first
    // read if good is 0. The read area points into the member string, so a copy of this object
    // would not be usable on its own.
    explicit FailingBuffer(std::size_t good) : bytes(good, 'x') {
        setg(bytes.data(), bytes.data(), bytes.data() + bytes.size());
    }

  protected:
    // Throwing sets a failure apart from the end of the data, which would be a returned eof.
    // std::istream catches the exception and sets badbit.
    int_type underflow() override { throw std::runtime_error("device failure"); }

  private:
    std::string bytes;
};

// Each size could hide the failure in its own way: 0 bytes look like an empty document, which is
// accepted, 100 like a short last block, and 4194304 like a full block, where a read of that size
// succeeds and the next one fails. The message names no file because the parser was given a
// stream.
TEST_F(XmlLayer, FailedReadIsNeitherTheEndNorAFullBuffer) {
    for (std::size_t good : {std::size_t(0), std::size_t(100), std::size_t(4194304)}) {
        SCOPED_TRACE(good);
        FailingBuffer buffer(good);
        std::istream in(&buffer);
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse_xml(in), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nError: read error in an XML file\n");
    }
}

// On Linux a directory can be opened for reading and fails at the first read, so the message is
// the one for reading, with the system's reason after the name.
TEST_F(XmlLayer, DirectoryIsAReadError) {
    xml_test::fs::create_directory(path("dir.pnml"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse_xml(path("dir.pnml")), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nError: read error in an XML file: " + path("dir.pnml") + ": Is a directory\n");
}

// The last four bytes of a gzip file store the length of the data, so the compressed XML itself is
// still complete here. The file must be refused all the same instead of being parsed.
TEST_F(XmlLayer, DamagedGzipDataIsAReadError) {
    std::string packed = gzip("<pnml><net type=\"STG\"/></pnml>");
    std::string messages;
    EXPECT_EQ(parse_text(path("cut.pnml.gz"), packed.substr(0, packed.size() - 4), messages),
              nullptr);
    EXPECT_EQ(messages, "\nError: read error in an XML file: " + path("cut.pnml.gz") +
                            ": unexpected end of file\n");
}

// A search begins with the node or attribute it is called on, so reaching the second x takes a
// step to the next sibling first. Of two attributes named a, attribute() gives the first, and
// names are compared with case.
TEST_F(XmlLayer, FindFirstWalksTheFollowingSiblings) {
    std::string messages;
    std::unique_ptr<XMLDoc> doc =
        parse_text(path("f.pnml"),
                   "<r a=\"1\" b=\"2\" a=\"3\">text<x i=\"1\"/><y/><x i=\"2\"/><X/></r>", messages);
    ASSERT_NE(doc, nullptr) << messages;
    XMLNode r(doc->first_node());
    XMLNode first = r.first_child();
    EXPECT_STREQ(first.name(), "");
    EXPECT_STREQ(first.find_first("x").attribute("i").value(), "1");
    EXPECT_STREQ(first.find_first("x").next_sibling().find_first("x").attribute("i").value(), "2");
    EXPECT_STREQ(r.child("X").name(), "X");
    EXPECT_FALSE(r.child("z"));
    EXPECT_EQ(first.find_first("").node, first.node) << "a text node has the empty name";
    EXPECT_FALSE(first.next_sibling().find_first(""));
    EXPECT_STREQ(r.attribute("a").value(), "1");
    EXPECT_STREQ(r.attribute("a").next_sibling().find_first("a").value(), "3");
    EXPECT_FALSE(r.attribute("A"));

    /* an attribute that belongs to no node ends the walk */
    XMLAttribute orphan(doc->allocate_attribute("c", "4"));
    EXPECT_FALSE(orphan.find_first("a"));
    EXPECT_TRUE(orphan.find_first("c"));
}

// A missing id gives null and an empty one gives "", and the two stay distinct: checking b against
// "" is false, checking c is true. Of two id attributes the first counts, and ID or Ref are not
// recognised.
TEST_F(XmlLayer, IdentifierAttributes) {
    std::string messages;
    std::unique_ptr<XMLDoc> doc = parse_text(
        path("i.pnml"),
        "<r><a id=\"x\" id=\"y\" ref=\"r\"/><b/><c id=\"\"/><d ID=\"x\" Ref=\"r\"/></r>", messages);
    ASSERT_NE(doc, nullptr) << messages;
    XMLNode a = XMLNode(doc->first_node()).first_child();
    XMLNode b = a.next_sibling(), c = b.next_sibling(), d = c.next_sibling();
    EXPECT_STREQ(xml_get_id(a), "x");
    EXPECT_EQ(xml_get_id(b), nullptr);
    EXPECT_STREQ(xml_get_id(c), "");
    EXPECT_EQ(xml_get_id(d), nullptr);
    EXPECT_TRUE(xml_check_id(a, "x"));
    EXPECT_FALSE(xml_check_id(a, "y"));
    EXPECT_FALSE(xml_check_id(b, ""));
    EXPECT_TRUE(xml_check_id(c, ""));
    EXPECT_TRUE(xml_check_ref(a, "r"));
    EXPECT_FALSE(xml_check_ref(d, "r"));
}

// Six bits of the address make one character, lowest first: 0 to 25 are A to Z, 26 to 51 are a to
// z, 52 to 61 are the digits, and 62 and 63 are _ and @. So 64 is 0 + 1 * 64 and gives AB, and 65
// * 64 + 1 is 1 + 64 + 4096 and gives BBB. Address 0 still gives one character, not an empty text.
TEST_F(XmlLayer, AddressesBecomeIdentifierTexts) {
    struct IdCase {
        std::uintptr_t address;
        const char* text;
    };
    const IdCase cases[] = {{0, "A"},     {1, "B"},      {25, "Z"},           {26, "a"},
                            {52, "0"},    {62, "_"},     {63, "@"},           {64, "AB"},
                            {4095, "@@"}, {4096, "AAB"}, {65 * 64 + 1, "BBB"}};
    XMLDoc doc;
    for (const IdCase& c : cases)
        EXPECT_STREQ(xml_id(reinterpret_cast<const void*>(c.address), doc), c.text) << c.address;
    int object = 0;
    const char* first = xml_id(&object, doc);
    const char* second = xml_id(&object, doc);
    EXPECT_STREQ(first, second);
    EXPECT_NE(first, second) << "each text is a copy of its own in the pool";
}

// Of the two sign attributes the first, +1, is the one quoted. A document node has no name until
// one is set, so the unnamed document shows up in its message as empty quotes.
TEST_F(XmlLayer, MessageTexts) {
    std::string messages;
    std::unique_ptr<XMLDoc> doc =
        parse_text(path("m.pnml"), "<net type=\"PT\" sign=\"+1\" sign=\"-\"/>", messages);
    ASSERT_NE(doc, nullptr) << messages;
    XMLNode root(doc.get());
    XMLNode net = root.first_child();
    root.set_name("ROOT");
    XMLDoc unnamed;
    struct MessageCase {
        std::string text, expected;
    };
    const MessageCase cases[] = {
        {xml_undeclared_id("p 1"), "XML identifier \"p 1\" has not been declared"},
        {xml_duplicate_id("p1"), "Duplicate XML id: \"p1\""},
        {xml_duplicate_arc("p1", "t1"), "ignoring duplicate arc: p1 --> t1"},
        {xml_no_children(root), "XML node \"ROOT\" has no children"},
        {xml_no_children(XMLNode(&unnamed)), "XML node \"\" has no children"},
        {xml_no_child(root, "pnml"), "XML node \"ROOT\" must have a child \"pnml\""},
        {xml_no_attribute(net, "id"), "XML node \"net\" must have attribute \"id\""},
        {xml_incorrect_attribute(net, "type"),
         "attribute \"type\" of XML node \"net\" has incorrect value \"PT\""},
        {xml_incorrect_attribute(net, "sign"),
         "attribute \"sign\" of XML node \"net\" has incorrect value \"+1\""},
        {xml_several_children(net, "page"), "XML node \"net\" must have only one child \"page\""},
        {xml_unexpected_child(net, "page"), "XML node \"net\" must not have a child \"page\""},
        {xml_wrong_reference("p1", "a signal"), "XML identifier \"p1\" does not name a signal"},
    };
    for (const MessageCase& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

// A small document made in memory: <pnml><net type="STG">a &amp; b</net></pnml>.
std::unique_ptr<XMLDoc> small_document() {
    // rapidxml keeps pointers to names and values without copying them, which works here because
    // they are literals. The nodes live in the document's pool and go with it.
    auto doc = std::make_unique<XMLDoc>();
    rapidxml::xml_node<char>* pnml = doc->allocate_node(rapidxml::node_element, "pnml");
    rapidxml::xml_node<char>* net = doc->allocate_node(rapidxml::node_element, "net", "a & b");
    net->append_attribute(doc->allocate_attribute("type", "STG"));
    pnml->append_node(net);
    doc->append_node(pnml);
    return doc;
}

TEST_F(XmlLayer, StoredDocumentsReadBack) {
    for (const char* name : {"s.pnml", "s.pnml.gz"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<XMLDoc> doc = small_document();
        ASSERT_TRUE(store_xml(path(name), *doc));
        // The bytes on disk need a check of their own: a .gz file written without compression
        // would still read back, since zlib passes plain data through.
        EXPECT_EQ(xml_test::is_gzip_file(path(name)),
                  std::string(name).find(".gz") != std::string::npos);
        testing::internal::CaptureStderr();
        std::unique_ptr<XMLDoc> back = parse_xml(path(name));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_NE(back, nullptr);
        XMLNode net = XMLNode(back->first_node()).child("net");
        ASSERT_TRUE(net);
        EXPECT_STREQ(net.attribute("type").value(), "STG");
        EXPECT_STREQ(net.value(), "a & b");
    }
    std::ostringstream printed;
    ASSERT_TRUE(store_xml(printed, *small_document()));
    EXPECT_EQ(printed.str(), "<pnml>\n\t<net type=\"STG\">a &amp; b</net>\n</pnml>\n\n");
}

TEST_F(XmlLayer, StoreFailuresAreReported) {
    std::unique_ptr<XMLDoc> doc = small_document();
    const std::string unwritable = path("no/such/dir.pnml");
    for (const std::string& name : {unwritable, unwritable + ".gz"}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store_xml(name, *doc));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "\nError: cannot open \"" + name + "\" for output\n");
    }
    // This Linux device does not exist on other systems; the checks above have already run by
    // then, and the rest is skipped.
    if (!xml_test::fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    /* a device that refuses every write; the compressed data of a small
       document only leaves zlib when the file is closed */
    for (const char* name : {"full.pnml", "full.pnml.gz"}) {
        SCOPED_TRACE(name);
        // A link gives the device a name of the test's choosing, so the ending still selects the
        // plain or the compressed route.
        xml_test::fs::create_symlink("/dev/full", path(name));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store_xml(path(name), *doc));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "\nError: cannot write \"" + path(name) + "\": No space left on device\n");
    }
}

// The nesting measured before parsing counts only what the parser opens:
// markup that looks like elements inside comments, CDATA sections,
// declarations, processing instructions, document types and quoted
// attribute values does not count, and empty elements open nothing.
TEST(XmlNesting, CountsWhatTheParserOpens) {
    // In the fifth text the quoted end mark must not turn a into an empty element and the quoted b
    // must not count, so the depth comes from a and the real b. A closing tag lowers the count
    // again, which is why the three elements of the fourth text give 2 and not 3.
    const struct {
        const char* text;
        std::size_t depth; // the deepest nesting the parser reaches
    } cases[] = {
        {"", 0},
        {"<a/>", 0},
        {"<a><b><c/></b></a>", 2},
        {"<a></a><b><c></c></b>", 2},
        {"<a x='/>' y=\"<b>\"><b></b></a>", 2},
        {"<a><!-- <b><c><d> --></a>", 1},
        {"<a><![CDATA[<b><c><d>]]></a>", 1},
        {"<?xml version='1.0'?><!DOCTYPE a [<!ELEMENT a ANY><!-- > -->]><a/>", 0},
        {"<?pi <b><c> ?><a><?x <b> ?></a>", 1},
        {"<a><! <b> ><b></b></a>", 2},
        {"<a>text > with < b c</a>", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(xml_nesting_within(c.text, c.depth));
        // Passing at the depth and failing one below it together prove the exact value. Depth 0
        // has no lower limit to try, because 0 - 1 would wrap to the largest std::size_t.
        if (c.depth > 0) {
            EXPECT_FALSE(xml_nesting_within(c.text, c.depth - 1));
        }
    }
}

} // namespace
