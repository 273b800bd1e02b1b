// XML and XMLNode, LoadVars and the loads scripts may ask for: each case a small movie whose
// trace output is worked out from the reference player's rules.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using tesmarin::test::ScriptMovie;
using tesmarin::test::TraceOf;
using Lines = std::vector<std::string>;

struct Case {
    std::string listing;
    Lines expected;
};

void RunCases(const std::vector<Case>& cases, std::uint8_t version = 8) {
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(ScriptMovie(version, {c.listing})), c.expected) << c.listing;
}

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// Register `reg` holds new XML(text). Frame code has registers 0 to 3.
std::string NewXml(const std::string& text, int reg = 1) {
    return "push " + Quote(text) + ", 1, \"XML\"; newObject; storeRegister " + std::to_string(reg) +
           "; pop;";
}

// Pushes the value of a path such as "r:1.firstChild.nodeName" or "System.capabilities".
std::string Path(const std::string& path) {
    std::string out;
    std::size_t start = 0;
    bool first = true;
    while (start <= path.size()) {
        std::size_t dot = path.find('.', start);
        if (dot == std::string::npos) dot = path.size();
        const std::string part = path.substr(start, dot - start);
        if (!first)
            out += "push " + Quote(part) + "; getMember;";
        else if (part.starts_with("r:"))
            out += "push " + part + ";";
        else
            out += "push " + Quote(part) + "; getVariable;";
        first = false;
        start = dot + 1;
    }
    return out;
}

std::string Trace(const std::string& path) {
    return Path(path) + "trace;";
}

// Calls `method` of the object at `path` with arguments (already written as push operands, in
// call order) and leaves the result on the stack.
std::string Call(const std::string& path, const std::string& method,
                 const std::vector<std::string>& args = {}) {
    std::string out;
    for (auto it = args.rbegin(); it != args.rend(); ++it) out += "push " + *it + ";";
    out += "push " + std::to_string(args.size()) + ";" + Path(path) + "push " + Quote(method) +
           "; callMethod;";
    return out;
}

TEST(Xml, ParsesAndWritesMarkup) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Comments are dropped; empty elements are written with " />"; attribute values in
        // double quotes.
        {"<a x='1' y=\"2\">t<!-- note --><b/></a>", "<a x=\"1\" y=\"2\">t<b /></a>"},
        // The declarations come first; text is written with the five entities.
        {"<?xml version='1.0'?><!DOCTYPE d><r>it's &lt;5&gt; & \"q\"</r>",
         "<?xml version='1.0'?><!DOCTYPE d><r>it&apos;s &lt;5&gt; &amp; &quot;q&quot;</r>"},
        // CDATA is text like any other.
        {"<a><![CDATA[<b>&amp;]]></a>", "<a>&lt;b&gt;&amp;amp;</a>"},
        // Spaces between elements are text nodes unless ignoreWhite is set.
        {"<a> <b /> </a>", "<a> <b /> </a>"},
        {"", ""},
    };
    std::vector<Case> table;
    for (const auto& [in, out] : cases)
        table.push_back({NewXml(in) + "push r:1; trace;" + Trace("r:1.status"), {out, "0"}});
    RunCases(table);
}

TEST(Xml, StatusNamesTheFirstFaultAndKeepsWhatWasRead) {
    const std::vector<std::pair<std::string, std::string>> faults = {
        {"<a><![CDATA[x", "-2"}, {"<?xml version", "-3"}, {"<!DOCTYPE d", "-4"},
        {"<a><!-- x", "-5"},     {"<a x>", "-6"},         {"<a x=\"1></a>", "-8"},
        {"<a><b></a>", "-9"},    {"<a>", "-9"},           {"</a>", "-10"},
    };
    std::vector<Case> table;
    for (const auto& [in, status] : faults)
        table.push_back({NewXml(in) + Trace("r:1.status"), {status}});
    // The element read before the fault stays in the document.
    table.push_back({NewXml("<a>text<b>") + "push r:1; trace;", {"<a>text<b /></a>"}});
    RunCases(table);
}

TEST(Xml, DecodesEntitiesAndKeepsUnknownOnes) {
    RunCases(
        {{NewXml("<a v='&quot;&#65;'>&lt;&#x42;&#67;&nbsp;&</a>") +
              Trace("r:1.firstChild.firstChild.nodeValue") + Trace("r:1.firstChild.attributes.v"),
          {"<BC&nbsp;&", "\"A"}}});
}

TEST(Xml, IgnoreWhiteDropsTextOfSpacesOnly) {
    RunCases(
        {{"push 0, \"XML\"; newObject; storeRegister 1; pop;"
          "push r:1, \"ignoreWhite\", true; setMember;" +
              Call("r:1", "parseXML", {Quote("<a>\n <b> x </b>\t</a>")}) + "pop; push r:1; trace;" +
              Trace("r:1.firstChild.childNodes.length"),
          {"<a><b> x </b></a>", "1"}}});
}

// XML.prototype is an empty element itself, without a constructor, ignoreWhite or content
// type of its own: ignoreWhite set on it reaches every document, and each document has the
// default content type.
TEST(Xml, PrototypeIsAnElementWithoutMembersOfItsOwn) {
    const std::string own =
        "push \"constructor\", 1, \"XML\"; getVariable; push \"prototype\";"
        "getMember; push \"hasOwnProperty\"; callMethod; trace;";
    RunCases({{Trace("XML.prototype.nodeType") + Trace("XML.prototype.childNodes.length") + own +
                   Path("XML.prototype.constructor") + Path("XMLNode") + "strictEquals; trace;" +
                   "push \"XML\"; getVariable; push \"prototype\"; getMember;"
                   "push \"ignoreWhite\", true; setMember;" +
                   NewXml("<a> <b/> </a>") + "push r:1; trace;" + Trace("r:1.contentType"),
               {"1", "0", "false", "true", "<a><b /></a>", "application/x-www-form-urlencoded"}}});
}

TEST(Xml, NodePropertiesOfDocumentElementAndText) {
    RunCases({
        {NewXml("<p:a>t</p:a>") +
             // The document: an element without a name.
             Trace("r:1.nodeType") + Trace("r:1.nodeName") + Trace("r:1.parentNode") +
             Trace("r:1.firstChild.nodeName") + Trace("r:1.firstChild.nodeValue") +
             Trace("r:1.firstChild.firstChild.nodeType") +
             Trace("r:1.firstChild.firstChild.nodeValue") +
             Trace("r:1.firstChild.firstChild.nodeName") + Trace("r:1.xmlDecl") +
             Trace("r:1.docTypeDecl"),
         {"1", "null", "null", "p:a", "null", "3", "t", "null", "undefined", "undefined"}},
        // new XMLNode(type, text): 1 names an element, 3 gives a text node its value.
        {"push \"b\", 1, 2, \"XMLNode\"; newObject; storeRegister 1; pop;"
         "push \"x<y\", 3, 2, \"XMLNode\"; newObject; storeRegister 2; pop;" +
             Call("r:1", "appendChild", {"r:2"}) + "pop; push r:1; trace;" +
             Call("r:1", "hasChildNodes") + "trace;" + Call("r:2", "hasChildNodes") + "trace;",
         {"<b>x&lt;y</b>", "true", "false"}},
    });
}

TEST(Xml, TreeEditsMoveNodesAndKeepChildNodesInStep) {
    RunCases({
        // Appending a node of the same document moves it to the end.
        {NewXml("<a><b/></a><c/>") + Path("r:1.firstChild.firstChild") + "storeRegister 2; pop;" +
             Call("r:1", "appendChild", {"r:2"}) + "pop; push r:1; trace;" +
             Trace("r:1.childNodes.length") + Trace("r:1.firstChild.childNodes.length") +
             Path("r:2.parentNode") + "push r:1; strictEquals; trace;" +
             Path("r:2.previousSibling.nodeName") + "trace;" + Trace("r:2.nextSibling"),
         {"<a /><c /><b />", "3", "0", "true", "c", "null"}},
        // insertBefore takes the node from another document.
        {NewXml("<a><b/></a>") + NewXml("<c/>", 2) + Path("r:1.firstChild.firstChild") +
             "storeRegister 3; pop;" + Path("r:2.firstChild") + "storeRegister 0; pop;" +
             Call("r:2", "insertBefore", {"r:3", "r:0"}) + "pop; push r:1; trace; push r:2; trace;",
         {"<a />", "<b /><c />"}},
        // A node cannot go under its own descendant; removeNode detaches.
        {NewXml("<a><b/></a>") + Path("r:1.firstChild") + "storeRegister 2; pop;" +
             Path("r:2.firstChild") + "storeRegister 3; pop;" +
             Call("r:3", "appendChild", {"r:2"}) + "pop; push r:1; trace;" +
             Call("r:3", "removeNode") + "pop; push r:1; trace;" + Trace("r:3.parentNode"),
         {"<a><b /></a>", "<a />", "null"}},
        // parseXML replaces the children; the old ones lose their parent.
        {NewXml("<a/>") + Path("r:1.firstChild") + "storeRegister 2; pop;" +
             Call("r:1", "parseXML", {Quote("x<b/>")}) + "pop;" + Trace("r:2.parentNode") +
             Trace("r:1.lastChild.nodeName") + Trace("r:1.firstChild.nodeValue"),
         {"null", "b", "x"}},
    });
}

TEST(Xml, CloneCopiesNodesButNotExpandos) {
    RunCases({{NewXml("<a k='v'><b/></a>") + Path("r:1.firstChild") + "storeRegister 2; pop;" +
                   "push r:2, \"extra\", 1; setMember;" + Call("r:2", "cloneNode", {"false"}) +
                   "storeRegister 3; trace;" + Call("r:2", "cloneNode", {"true"}) + "trace;" +
                   Trace("r:3.extra") + Trace("r:3.parentNode") + Trace("r:3.attributes.k"),
               {"<a k=\"v\" />", "<a k=\"v\"><b /></a>", "undefined", "null", "v"}}});
}

TEST(Xml, NamespacesComeFromXmlnsAttributesUpTheTree) {
    const std::string doc =
        "<p:a xmlns:p='urn:p' xmlns='urn:d'><p:b xmlns:q='urn:q'/><c/><d xmlnsx='urn:x' "
        "xmlns='urn:y'/></p:a>";
    RunCases({
        {NewXml(doc) + Path("r:1.firstChild") + "storeRegister 2; pop;" + Path("r:2.firstChild") +
             "storeRegister 3; pop;" + Trace("r:3.prefix") + Trace("r:3.localName") +
             Trace("r:3.namespaceURI") + Call("r:3", "getNamespaceForPrefix", {"\"q\""}) +
             "trace;" + Call("r:3", "getPrefixForNamespace", {"\"urn:p\""}) + "trace;" +
             Call("r:3", "getNamespaceForPrefix", {"\"z\""}) + "trace;" +
             // An unprefixed name takes the default namespace.
             Trace("r:3.nextSibling.prefix") + Trace("r:3.nextSibling.namespaceURI") +
             // Any attribute starting "xmlns" declares the default; the first one counts.
             Trace("r:3.nextSibling.nextSibling.namespaceURI") +
             // The document has no name, so no prefix either.
             Trace("r:1.prefix") + Call("r:1", "getNamespaceForPrefix", {"\"p\""}) + "trace;",
         {"p", "b", "urn:p", "urn:q", "p", "null", "", "urn:d", "urn:x", "null", "null"}},
    });
}

TEST(Xml, LoadsFailAfterTheFrameScripts) {
    RunCases({
        // onData hears undefined and the player's onData tells onLoad it failed.
        {"push 0, \"XML\"; newObject; storeRegister 1; pop;"
         "push r:1, \"onLoad\"; function2 (r1:ok) regs=2 flags=0x0 { push \"onLoad\", r:1; add2; "
         "trace; }; setMember;" +
             Call("r:1", "load", {"\"missing.xml\""}) + "trace;" + Trace("r:1.loaded") +
             Call("r:1", "getBytesLoaded") + "trace;" + Call("r:1", "getBytesTotal") +
             "trace; push \"end of frame\"; trace;",
         {"true", "false", "0", "undefined", "end of frame", "onLoadfalse"}},
        {"push 0, \"LoadVars\"; newObject; storeRegister 1; pop;"
         "push r:1, \"onData\"; function2 (r1:text) regs=2 flags=0x0 { push r:1; typeOf; trace; "
         "}; setMember;" +
             Call("r:1", "sendAndLoad", {"\"missing.txt\"", "r:1"}) + "trace;",
         {"true", "undefined"}},
        {"push 0, \"MovieClipLoader\"; newObject; storeRegister 1; pop;"
         "push r:1, \"onLoadError\"; function2 (r1:target, r2:why) regs=3 flags=0x0 { push r:1; "
         "trace; push r:2; trace; }; setMember;" +
             Call("r:1", "loadClip", {"\"missing.swf\"", "\"where\""}) + "trace;",
         {"true", "where", "URLNotFound"}},
    });
}

TEST(Xml, LoadVarsDecodesAndEncodes) {
    RunCases(
        {{"push 0, \"LoadVars\"; newObject; storeRegister 1; pop;" +
              Call("r:1", "decode", {"\"a=1+2&b%20c=%26x&=z&d\""}) + "pop;" + Trace("r:1.a") +
              Path("r:1") + "push \"b c\"; getMember; trace;" + Call("r:1", "toString") + "trace;",
          {"1 2", "&x", "b%20c=%26x&a=1%202"}}});
}

TEST(PlayerObjects, SandboxCapabilitiesAndPrintJob) {
    RunCases({
        {Trace("System.security.sandboxType") + Trace("System.capabilities.screenResolutionX"),
         {"localWithNetwork", "1536"}},
    });
    // Before SWF 7 the job's sizes read 0 and cannot be set; a for-in loop lists them. From
    // SWF 7 the prototype holds the methods alone, on top of Object's.
    const std::string job =
        "push 0, \"PrintJob\"; newObject; storeRegister 1; pop;"
        "push r:1, \"pageWidth\", 5; setMember;" +
        Trace("r:1.pageWidth") +
        "push r:1; enumerate2; loop: storeRegister 2; push null; equals2; if done; push r:2; "
        "trace; jump loop; done:" +
        Path("PrintJob.prototype.__proto__") + Path("Object.prototype") + "strictEquals; trace;";
    RunCases(
        {{job,
          {"0", "orientation", "pageWidth", "pageHeight", "paperWidth", "paperHeight", "false"}}},
        6);
    RunCases({{job, {"5", "pageWidth", "true"}}});
}

// flash.external.ExternalInterface's writers of values as XML.
std::string ToXml(const std::string& helper, const std::string& pushValue) {
    return "push " + pushValue +
           ", 1, \"flash\"; getVariable; push \"external\"; getMember;"
           "push \"ExternalInterface\"; getMember; push \"" +
           helper + "\"; callMethod; trace;";
}

TEST(ExternalInterface, WritesValuesAsXml) {
    const std::string array = "push 3, \"a&b\", \"\", true, 4; initArray; storeRegister 1;";
    RunCases({
        {ToXml("_toXML", "undefined") + ToXml("_toXML", "null") + ToXml("_toXML", "-2.5") +
             ToXml("_toXML", "\"<'\"") + ToXml("_toXML", "\"\"") + ToXml("_toXML", "false"),
         {"<undefined/>", "<null/>", "<number>-2.5</number>", "<string>&lt;&apos;</string>",
          "<string>null</string>", "<false/>"}},
        // Anything with a length is written as an array; the arguments skip the first.
        {array + "pop;" + ToXml("_toXML", "r:1") + ToXml("_argumentsToXML", "r:1") +
             ToXml("_objectToXML", "r:1"),
         {"<array><property id=\"0\"><true/></property><property id=\"1\"><string>null"
          "</string></property><property id=\"2\"><string>a&amp;b</string></property>"
          "<property id=\"3\"><number>3</number></property></array>",
          "<arguments><string>null</string><string>a&amp;b</string><number>3</number>"
          "</arguments>",
          "<object><property id=\"3\"><number>3</number></property><property id=\"2\">"
          "<string>a&amp;b</string></property><property id=\"1\"><string>null</string>"
          "</property><property id=\"0\"><true/></property></object>"}},
        {"push \"k\", \"v\", 1; initObject; storeRegister 1; pop;" + ToXml("_toXML", "r:1") +
             "push \"flash\"; getVariable; push \"external\"; getMember;"
             "push \"ExternalInterface\"; getMember; push \"available\"; getMember; trace;",
         {"<object><property id=\"k\"><string>v</string></property></object>", "false"}},
    });
}

}  // namespace

namespace {

// Calls `method` of the Sound in register 1 with one argument and traces volume and pan, then
// the transform's ll and rr.
std::string SoundStep(const std::string& method, const std::string& arg) {
    return "push " + arg + ", 1, r:1, \"" + method +
           "\"; callMethod; pop;"
           "push 0, r:1, \"getVolume\"; callMethod; trace;"
           "push 0, r:1, \"getPan\"; callMethod; trace;"
           "push 0, r:1, \"getTransform\"; callMethod; storeRegister 2; pop;"
           "push r:2, \"ll\"; getMember; trace; push r:2, \"rr\"; getMember; trace;";
}

TEST(SoundObject, VolumePanAndTransformFollowTheReferenceArithmetic) {
    const std::string sound = "push 0, \"Sound\"; newObject; storeRegister 1; pop;";
    RunCases(
        {
            // Volumes out of the int range, and NaN, become the lowest int.
            {sound + SoundStep("setVolume", "50.5") + SoundStep("setVolume", "3000000000"),
             {"50", "0", "100", "100", "-2147483648", "0", "100", "100"}},
            // A pan to the right turns the left channel down, and past 100 negative.
            {sound + SoundStep("setPan", "50") + SoundStep("setPan", "-200") +
                 "push \"ll\", 100, \"rr\", 999, 2; initObject; storeRegister 2; pop;" +
                 SoundStep("setTransform", "r:2"),
             {"100", "50", "50", "100", "100", "0", "100", "-100", "100", "899", "100", "999"}},
            // The global sound's settings are shared by every global Sound object.
            {sound + "push 7, 1, r:1, \"setVolume\"; callMethod; pop;"
                     "push 0, \"Sound\"; newObject; storeRegister 2; pop;"
                     "push 0, r:2, \"getVolume\"; callMethod; trace;",
             {"7"}},
        },
        17);
}

}  // namespace

namespace {

TEST(FileReferenceList, BroadcastsToListenersAndOpensNoDialog) {
    RunCases(
        {{"push 0, \"flash\"; getVariable; push \"net\"; getMember; push "
          "\"FileReferenceList\"; newMethod; storeRegister 1; pop;"
          "push 0, \"Object\"; newObject; storeRegister 2; pop;"
          "push r:2, \"onCancel\"; function2 (r1:x) regs=2 flags=0x0 { push \"cancel \", r:1; "
          "add2; trace; }; setMember;"
          "push r:2, 1, r:1, \"addListener\"; callMethod; pop;"
          "push r:1, \"_listeners\"; getMember; push \"length\"; getMember; trace;"
          "push \"a\", \"onCancel\", 2, r:1, \"broadcastMessage\"; callMethod; pop;"
          "push 0, r:1, \"browse\"; callMethod; trace;"
          "push r:1, \"fileList\"; getMember; trace;",
          {"1", "cancel a", "false", "undefined"}}});
}

}  // namespace
