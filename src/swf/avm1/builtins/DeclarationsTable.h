// The player's built-in objects as a movie finds them: for each object (a dotted path from
// _global, "" for _global itself) its own members in the order the player makes them (for..in
// lists the newest first) with their flags, and stand-ins for the names this engine gives no
// behaviour of its own (devices, connections and media a converter never has: a movie that
// tests for `Camera` or calls `new LocalConnection()` goes on as in the player).
//
// Data only; Declarations.cpp reads it, after every built-in is registered. A member a
// built-in defines keeps its value and takes the listed place and flags. A member missing is
// made from its mark:
//     name          a method that does nothing and returns undefined
//     name+         a class: such a constructor with a prototype of its own
//     name*         a class whose constructor makes the object it runs on one of its kind
//     name!         a class scripts cannot make: `new` of it gives undefined
//     name{}        a plain object          name[]   an array
//     name=text     a string                name#lit a number, true, false, null or undefined
//     name?         a property the player works out for each object: undefined here
//     name@path     the object at that path from _global
// A lone "~" leaves the object without a prototype (the bare natives ASnative and
// ASconstructor). "/flags" after a member gives its own flags instead of the entry's: h hidden
// (DontEnum), p permanent (DontDelete), r read-only, "-" none. `__proto__` and `constructor` are
// the object's own ones. Objects not listed get the usual own __proto__ (and constructor, for
// functions) first.
#pragma once

#include <cstdint>

#include "swf/avm1/Object.h"

namespace swf::avm1::declarations {

// One object's listing, applied by Declare in Declarations.cpp. Each token either places and
// re-flags a member the object already owns, or makes a missing member from its mark. The ASnative
// and ASconstructor entries hold only ~, which drops the prototype, so the later origin pass gives
// them no __proto__ either.
struct Entry {
    // Resolved with OwnPath through own properties only, so each step must exist when the entry
    // runs. Entries run in array order, so an earlier entry or a registered built-in must make the
    // object. The flash entry's automation{} makes the object that flash.automation fills, and its
    // StageCapture+ makes the class that flash.automation.StageCapture fills next. An empty string
    // targets _global; a path that does not resolve skips the entry without error.
    const char* path;
    // h, p and r give DontEnum, DontDelete and ReadOnly; any other character adds nothing, so ""
    // gives none. A member's own /flags replace these rather than add to them. In the "r" entry
    // for flash.geom.Transform.prototype, __proto__/hp ends hidden and permanent but writable,
    // while matrix? is only read-only. For a member already present, only those three bits are
    // replaced.
    const char* flags;    // of the members listed, unless a member gives its own
    // Tokens are split at single spaces, and an empty token from a double space is skipped. Each
    // token moves its member to the end of the object's own list, so the last token ends last. A
    // slash starts a flag suffix only when every character after the last slash is h, p, r or -:
    // contentType=application/x-www-form-urlencoded stays one string, while
    // sandboxType=localTrusted/r is the string localTrusted, read-only.
    const char* members;  // space-separated, oldest first
};

inline constexpr Entry kEntries[] = {
    {"", "h",
     "ASnative ASconstructor Object+ Function+ enableDebugConsole#undefined NaN#NaN "
     "Infinity#Infinity MovieClip+ XMLSocket+ AsBroadcaster+ Color+ NetConnection+ "
     "NetStream+ Camera+ Microphone+ SharedObject+ ContextMenuItem+ ContextMenu+ Error+ "
     "AsSetupError+ AssetCache+ RemoteLSOUsage+ ASSetPropFlags ASSetNative "
     "ASSetNativeAccessor escape unescape parseInt parseFloat trace updateAfterEvent isNaN "
     "isFinite setInterval clearTimeout clearInterval setTimeout showRedrawRegions "
     "addRequestHeader+ clearRequestHeaders+ o#null Number+ Boolean+ Date+ String+ Array+ "
     "Math{} Sound+ XMLNode+ XML+ LoadVars+ Selection{} Mouse{} Key{} Button* TextField+ "
     "TextFormat+ Stage{} Video+ Accessibility{} SoundCodec{} System{} flash{} textRenderer+ "
     "LocalConnection+ MovieClipLoader+ PrintJob+ TextSnapshot+"},
    {"TextSnapshot", "hp", "prototype constructor __proto__"},
    {"TextSnapshot.prototype", "",
     "constructor/hp __proto__/hp getCount setSelected getSelected getText getSelectedText "
     "hitTestTextNearPos findText setSelectColor getTextRunInfo"},
    {"PrintJob", "hp", "prototype constructor __proto__"},
    {"PrintJob.prototype", "hp", "constructor __proto__ start addPage send"},
    {"MovieClipLoader", "hp", "prototype constructor __proto__"},
    {"MovieClipLoader.prototype", "hp",
     "constructor __proto__ loadClip getProgress unloadClip broadcastMessage "
     "addListener@AsBroadcaster.addListener "
     "removeListener@AsBroadcaster.removeListener _listeners[]"},
    {"LocalConnection", "hp", "prototype constructor __proto__"},
    {"LocalConnection.prototype", "hp",
     "constructor __proto__ connect send close domain isPerUser?/hpr"},
    {"textRenderer", "r",
     "prototype/hp constructor/hp __proto__/hp setAdvancedAntialiasingTable/- maxLevel#4 "
     "displayMode=default"},
    {"flash", "",
     "constructor/hp __proto__/hp text{} display{} filters{} geom{} net{} external{} "
     "automation{}"},
    {"flash.automation", "",
     "constructor/hp __proto__/hp StageCapture+ ActionGenerator+ Configuration+"},
    {"flash.automation.Configuration", "hp", "constructor __proto__ prototype"},
    {"flash.automation.Configuration.prototype", "",
     "constructor/hp __proto__/hp getTestAutomationConfiguration getDeviceConfiguration "
     "setDeviceConfiguration valueOf toString"},
    {"flash.automation.ActionGenerator", "hp", "constructor __proto__ prototype"},
    {"flash.automation.ActionGenerator.prototype", "",
     "constructor/hp __proto__/hp generateAction generateActions valueOf toString"},
    {"flash.automation.StageCapture", "hp", "prototype constructor __proto__"},
    {"flash.automation.StageCapture.prototype", "hp",
     "constructor __proto__ capture cancel getFileNameBase setFileNameBase getClipRect "
     "setClipRect listenForStageCapture valueOf toString"},
    {"flash.external", "", "constructor/hp __proto__/hp ExternalInterface+"},
    {"flash.external.ExternalInterface", "hpr",
     "constructor __proto__ prototype _initJS _objectID _addCallback _evalJS _callOut "
     "_escapeXML _unescapeXML _jsQuoteString _useSetReturnValueHack available#false "
     "addCallback call _callIn _arrayToXML _argumentsToXML _objectToXML _toXML _objectToAS "
     "_arrayToAS _toAS _argumentsToAS _arrayToJS _objectToJS _toJS"},
    {"flash.net", "", "constructor/hp __proto__/hp FileReference* FileReferenceList+"},
    {"flash.net.FileReferenceList", "hp", "constructor __proto__ prototype"},
    {"flash.net.FileReferenceList.prototype", "hp",
     "constructor __proto__ broadcastMessage addListener@AsBroadcaster.addListener "
     "removeListener@AsBroadcaster.removeListener _listeners[] browse"},
    {"flash.net.FileReference", "hp", "constructor __proto__ prototype"},
    {"flash.net.FileReference.prototype", "hp",
     "constructor __proto__ broadcastMessage addListener@AsBroadcaster.addListener "
     "removeListener@AsBroadcaster.removeListener _listeners[] browse "
     "upload download cancel convertToPPT deleteConvertedPPT"},
    {"flash.geom", "",
     "constructor/hp __proto__/hp Rectangle+ Point+ Matrix+ ColorTransform+ Transform+"},
    {"flash.geom.Transform", "hp", "prototype constructor __proto__"},
    {"flash.geom.Transform.prototype", "r",
     "constructor/hp __proto__/hp matrix? concatenatedMatrix? colorTransform? "
     "concatenatedColorTransform? pixelBounds?"},
    {"flash.geom.ColorTransform", "hp", "prototype constructor __proto__"},
    {"flash.geom.ColorTransform.prototype", "r",
     "constructor/hp __proto__/hp alphaMultiplier? redMultiplier? greenMultiplier? "
     "blueMultiplier? alphaOffset? redOffset? greenOffset? blueOffset? rgb? concat/- "
     "toString/-"},
    {"flash.geom.Matrix", "hp", "constructor __proto__ prototype"},
    {"flash.geom.Matrix.prototype", "",
     "constructor/hp __proto__/hp concat invert createBox createGradientBox clone identity "
     "rotate translate scale deltaTransformPoint transformPoint toString"},
    {"flash.geom.Point", "", "constructor/hp __proto__/hp prototype/hp distance polar interpolate"},
    {"flash.geom.Point.prototype", "",
     "constructor/hp __proto__/hp length#0/r clone offset equals subtract add normalize "
     "toString"},
    {"flash.geom.Rectangle", "hp", "constructor __proto__ prototype"},
    {"flash.geom.Rectangle.prototype", "",
     "constructor/hp __proto__/hp clone setEmpty isEmpty left#undefined right#0/r "
     "top#undefined bottom#0/r topLeft{}/r bottomRight{}/r size{}/r inflate inflatePoint "
     "offset offsetPoint contains containsPoint containsRectangle intersection intersects "
     "union equals toString"},
    {"flash.filters", "",
     "constructor/hp __proto__/hp BitmapFilter+ DropShadowFilter+ BlurFilter+ GlowFilter+ "
     "BevelFilter+ GradientGlowFilter+ GradientBevelFilter+ ConvolutionFilter+ "
     "ColorMatrixFilter+ DisplacementMapFilter+"},
    {"flash.filters.DisplacementMapFilter", "hp", "prototype constructor __proto__"},
    {"flash.filters.DisplacementMapFilter.prototype", "r",
     "__proto__/hp __constructor__@flash.filters.BitmapFilter/h mapBitmap? mapPoint? componentX? "
     "componentY? scaleX? "
     "scaleY? mode? color? alpha?"},
    {"flash.filters.ColorMatrixFilter", "hp", "prototype constructor __proto__"},
    {"flash.filters.ColorMatrixFilter.prototype", "h",
     "__proto__/hp __constructor__@flash.filters.BitmapFilter matrix?/r"},
    {"flash.filters.ConvolutionFilter", "hp", "prototype constructor __proto__"},
    {"flash.filters.ConvolutionFilter.prototype", "r",
     "__proto__/hp __constructor__@flash.filters.BitmapFilter/h matrixX? matrixY? matrix? divisor? "
     "bias? preserveAlpha? "
     "clamp? color? alpha?"},
    {"flash.filters.GradientBevelFilter", "hp", "prototype constructor __proto__"},
    {"flash.filters.GradientBevelFilter.prototype", "r",
     "__proto__/hp __constructor__@flash.filters.BitmapFilter/h distance? angle? colors? alphas? "
     "ratios? blurX? blurY? "
     "quality? strength? knockout? type?"},
    {"flash.filters.GradientGlowFilter", "hp", "prototype constructor __proto__"},
    {"flash.filters.GradientGlowFilter.prototype", "r",
     "__proto__/hp __constructor__@flash.filters.BitmapFilter/h distance? angle? colors? alphas? "
     "ratios? blurX? blurY? "
     "quality? strength? knockout? type?"},
    {"flash.filters.BevelFilter", "hp", "prototype constructor __proto__"},
    {"flash.filters.BevelFilter.prototype", "r",
     "__proto__/hp __constructor__@flash.filters.BitmapFilter/h distance? angle? highlightColor? "
     "highlightAlpha? "
     "shadowColor? shadowAlpha? quality? strength? knockout? blurX? blurY? type?"},
    {"flash.filters.GlowFilter", "hp", "prototype constructor __proto__"},
    {"flash.filters.GlowFilter.prototype", "r",
     "__proto__/hp __constructor__@flash.filters.BitmapFilter/h color? alpha? quality? inner? "
     "knockout? blurX? blurY? "
     "strength?"},
    {"flash.filters.BlurFilter", "hp", "prototype constructor __proto__"},
    {"flash.filters.BlurFilter.prototype", "r",
     "__proto__/hp __constructor__@flash.filters.BitmapFilter/h blurX? blurY? quality?"},
    {"flash.filters.DropShadowFilter", "hp", "prototype constructor __proto__"},
    {"flash.filters.DropShadowFilter.prototype", "r",
     "__proto__/hp __constructor__/h distance? angle? color? alpha? quality? inner? "
     "knockout? blurX? blurY? strength? hideObject?"},
    {"flash.filters.BitmapFilter", "hp", "prototype constructor __proto__"},
    {"flash.filters.BitmapFilter.prototype", "", "constructor/hp __proto__/hp clone"},
    {"flash.display", "", "constructor/hp __proto__/hp BitmapData+"},
    {"flash.display.BitmapData", "",
     "prototype/hp constructor/hp __proto__/hp RED_CHANNEL#0 GREEN_CHANNEL#0 BLUE_CHANNEL#0 "
     "ALPHA_CHANNEL#0 loadBitmap"},
    {"flash.display.BitmapData.prototype", "",
     "constructor/hp __proto__/hp width#0/r height#0/r rectangle#0/r transparent#0/r "
     "getPixel setPixel fillRect copyPixels applyFilter scroll threshold draw pixelDissolve "
     "getPixel32 setPixel32 floodFill getColorBoundsRect perlinNoise colorTransform hitTest "
     "paletteMap merge noise copyChannel clone dispose generateFilterRect compare"},
    {"flash.text", "", "constructor/hp __proto__/hp TextRenderer!"},
    {"flash.text.TextRenderer", "r",
     "prototype/p constructor/hp __proto__/hp setAdvancedAntialiasingTable/- maxLevel#4 "
     "displayMode=default"},
    {"System", "",
     "constructor/hp __proto__/hp capabilities{} Product+ showSettings exactSettings#true/r "
     "useCodepage#false/r security{} setClipboard IME{} privateBytes#0/r"},
    {"System.IME", "hpr",
     "constructor __proto__ UNKNOWN=UNKNOWN KOREAN=KOREAN "
     "JAPANESE_KATAKANA_HALF=JAPANESE_KATAKANA_HALF "
     "JAPANESE_KATAKANA_FULL=JAPANESE_KATAKANA_FULL JAPANESE_HIRAGANA=JAPANESE_HIRAGANA "
     "CHINESE=CHINESE ALPHANUMERIC_HALF=ALPHANUMERIC_HALF "
     "ALPHANUMERIC_FULL=ALPHANUMERIC_FULL getEnabled setEnabled getConversionMode "
     "setConversionMode "
     "setCompositionString doConversion broadcastMessage addListener@AsBroadcaster.addListener "
     "removeListener@AsBroadcaster.removeListener "
     "_listeners[]"},
    {"System.security", "",
     "__proto__/hp __constructor__@Object/h allowDomain allowInsecureDomain loadPolicyFile "
     "chooseLocalSwfPath escapeDomain sandboxType=localTrusted/r PolicyFileResolver+"},
    {"System.security.PolicyFileResolver", "hp", "constructor __proto__ prototype"},
    {"System.security.PolicyFileResolver.prototype", "hp",
     "constructor __proto__ resolve/- broadcastMessage addListener@AsBroadcaster.addListener "
     "removeListener@AsBroadcaster.removeListener "
     "_listeners[]"},
    {"System.Product", "hp", "constructor __proto__ prototype"},
    {"System.Product.prototype", "hp",
     "constructor __proto__ isRunning isInstalled launch download validate installedVersion"},
    {"System.capabilities", "",
     "constructor/hp __proto__/hp hasAccessibility#false pixelAspectRatio#0 screenColor=color "
     "screenDPI#0 screenResolutionY#0 screenResolutionX#0 hasTLS#true hasVideoEncoder#false "
     "hasAudioEncoder#false hasMP3#false hasAudio#false serverString= version "
     "hasStreamingAudio#false hasStreamingVideo#false hasEmbeddedVideo#false "
     "hasPrinting#false hasScreenPlayback#false hasScreenBroadcast#false isDebugger#false "
     "playerType=StandAlone avHardwareDisable#false localFileReadDisable#false "
     "windowlessDisable#false maxLevelIDC=5.1 isEmbeddedInAcrobat#false manufacturer os=Linux "
     "cpuArchitecture=x86 cpuAddressSize#64 language=en hasIME#false "
     "supports32BitProcesses#false supports64BitProcesses#false _internal#0/hpr"},
    {"SoundCodec", "", "constructor/hp __proto__/hp SPEEX=Speex NELLYMOSER=Nellymoser"},
    {"Accessibility", "pr", "constructor/hpr __proto__/hpr isActive sendEvent updateProperties"},
    {"Video", "hp", "prototype constructor __proto__"},
    {"Video.prototype", "hp", "constructor __proto__ attachVideo clear"},
    {"Stage", "r",
     "constructor/hp __proto__/hp align= scaleMode=showAll height#0 width#0 showMenu#false "
     "displayState=normal fullScreenSourceRect#null fullScreenHeight#864 fullScreenWidth#1536 "
     "wmodeGPU#false broadcastMessage/hp addListener@AsBroadcaster.addListener/hp "
     "removeListener@AsBroadcaster.removeListener/hp _listeners[]/hp"},
    {"TextFormat", "hp", "prototype constructor __proto__"},
    {"TextField", "hp", "prototype constructor __proto__ getFontList StyleSheet"},
    {"TextField.prototype", "hp",
     "constructor __proto__ replaceSel getTextFormat setTextFormat removeTextField "
     "getNewTextFormat setNewTextFormat getDepth replaceText broadcastMessage "
     "addListener@AsBroadcaster.addListener "
     "removeListener@AsBroadcaster.removeListener _listeners[] gridFitType?/r antiAliasType?/r "
     "thickness?/r sharpness?/r "
     "filters?/r"},
    {"Button", "hp", "prototype constructor __proto__"},
    {"Button.prototype", "r",
     "constructor/hp __proto__/hp useHandCursor#true/- enabled#true/- getDepth/- "
     "scale9Grid? filters? cacheAsBitmap? blendMode?"},
    {"Key", "hpr",
     "constructor __proto__ CAPSLOCK#0 BACKSPACE#0 DELETEKEY#0 INSERT#0 ESCAPE#0 SHIFT#0 "
     "CONTROL#0 TAB#0 END#0 HOME#0 PGDN#0 PGUP#0 RIGHT#0 LEFT#0 DOWN#0 UP#0 SPACE#0 ENTER#0 "
     "ALT#0 getAscii getCode isDown isToggled isAccessible broadcastMessage "
     "addListener@AsBroadcaster.addListener "
     "removeListener@AsBroadcaster.removeListener _listeners[]"},
    {"Mouse", "hpr",
     "constructor __proto__ show hide setTrailer setTrailerPosition setTrailerMode "
     "broadcastMessage@AsBroadcaster.broadcastMessage addListener@AsBroadcaster.addListener "
     "removeListener@AsBroadcaster.removeListener _listeners[]"},
    {"Selection", "hpr",
     "constructor __proto__ getBeginIndex getEndIndex getCaretIndex getFocus setFocus "
     "setSelection broadcastMessage@AsBroadcaster.broadcastMessage "
     "addListener@AsBroadcaster.addListener removeListener@AsBroadcaster.removeListener "
     "_listeners[]"},
    {"LoadVars", "hp", "prototype constructor __proto__"},
    {"LoadVars.prototype", "hp",
     "constructor __proto__ load send sendAndLoad decode getBytesLoaded getBytesTotal "
     "toString contentType=application/x-www-form-urlencoded onLoad onData addRequestHeader"},
    {"XML", "hp", "prototype constructor __proto__"},
    {"XML.prototype", "",
     "createElement createTextNode parseXML load send sendAndLoad onLoad onData "
     "getBytesLoaded getBytesTotal addRequestHeader"},
    {"XMLNode", "hp", "prototype constructor __proto__"},
    {"XMLNode.prototype", "r",
     "constructor/hp __proto__/hp cloneNode/- removeNode/- insertBefore/- appendChild/- "
     "hasChildNodes/- toString/p getNamespaceForPrefix/- getPrefixForNamespace/- attributes? "
     "childNodes? firstChild? lastChild? nextSibling? nodeName? nodeType? nodeValue? "
     "parentNode? previousSibling? prefix? localName? namespaceURI?"},
    {"Sound", "hp", "prototype constructor __proto__"},
    {"Sound.prototype", "hpr",
     "constructor __proto__ getPan getTransform getVolume setPan setTransform setVolume stop "
     "attachSound start getDuration setDuration getPosition setPosition loadSound "
     "getBytesLoaded getBytesTotal areSoundsInaccessible checkPolicyFile?"},
    {"Math", "hpr",
     "constructor __proto__ SQRT2#0 SQRT1_2#0 PI#0 LOG2E#0 LOG10E#0 LN2#0 LN10#0 E#0 abs min "
     "max sin cos atan2 tan exp log sqrt round random floor ceil atan asin acos pow"},
    {"Array", "",
     "prototype/hp constructor/hp __proto__/hp CASEINSENSITIVE#0 DESCENDING#0 UNIQUESORT#0 "
     "RETURNINDEXEDARRAY#0 NUMERIC#0"},
    {"Array.prototype", "hp",
     "constructor __proto__ push pop concat shift unshift slice join splice toString sort "
     "reverse sortOn"},
    {"String", "hp", "prototype constructor __proto__ fromCharCode"},
    {"String.prototype", "hp",
     "constructor __proto__ valueOf toString toUpperCase toLowerCase charAt charCodeAt "
     "concat indexOf lastIndexOf slice substring split substr"},
    {"Date", "hpr", "prototype constructor __proto__ UTC"},
    {"Date.prototype", "hp",
     "constructor __proto__ getFullYear getYear getMonth getDate getDay getHours getMinutes "
     "getSeconds getMilliseconds setFullYear setMonth setDate setHours setMinutes setSeconds "
     "setMilliseconds getTime setTime getTimezoneOffset toString setYear getUTCFullYear "
     "getUTCYear getUTCMonth getUTCDate getUTCDay getUTCHours getUTCMinutes getUTCSeconds "
     "getUTCMilliseconds setUTCFullYear setUTCMonth setUTCDate setUTCHours setUTCMinutes "
     "setUTCSeconds setUTCMilliseconds valueOf"},
    {"Boolean", "hp", "prototype constructor __proto__"},
    {"Boolean.prototype", "hp", "constructor __proto__ valueOf toString"},
    {"Number", "hpr",
     "prototype constructor __proto__ NaN#0 POSITIVE_INFINITY#0 NEGATIVE_INFINITY#0 "
     "MIN_VALUE#0 MAX_VALUE#0"},
    {"Number.prototype", "hp", "constructor __proto__ valueOf toString"},
    {"clearRequestHeaders", "hp", "constructor __proto__ prototype"},
    {"addRequestHeader", "hp", "constructor __proto__ prototype"},
    {"RemoteLSOUsage", "hp", "constructor __proto__ prototype getURLPageSupport/h"},
    {"AssetCache", "h", "constructor/hp __proto__/hp prototype/hp purge getDiskUsage"},
    {"AsSetupError", "hp", "constructor __proto__ prototype"},
    {"Error", "hp", "constructor __proto__ prototype"},
    {"Error.prototype", "", "constructor/hp __proto__/hp message=Error name=Error toString/p"},
    {"ContextMenu", "hp", "constructor __proto__ prototype"},
    {"ContextMenu.prototype", "hp", "constructor __proto__ copy hideBuiltInItems"},
    {"ContextMenuItem", "hp", "constructor __proto__ prototype"},
    {"ContextMenuItem.prototype", "hp", "constructor __proto__ copy"},
    {"SharedObject", "",
     "constructor/hp __proto__/hp prototype/hp getLocal getRemote deleteAll/h getDiskUsage/h"},
    {"SharedObject.prototype", "hp",
     "constructor __proto__ connect send flush close getSize setFps clear"},
    {"Microphone", "hp", "constructor __proto__ prototype get/- names{}/r"},
    {"Microphone.prototype", "hp",
     "constructor __proto__ setSilenceLevel setRate setGain setUseEchoSuppression setCodec "
     "setFramesPerPacket setEncodeQuality"},
    {"Camera", "hp", "constructor __proto__ prototype get/- names{}/r"},
    {"Camera.prototype", "hp",
     "constructor __proto__ setMode setQuality setKeyFrameInterval setMotionLevel "
     "setLoopback setCursor"},
    {"NetStream", "hp", "constructor __proto__ prototype"},
    {"NetStream.prototype", "hp",
     "constructor __proto__ publish play play2 receiveAudio receiveVideo pause seek "
     "onPeerConnect close attachAudio attachVideo send setBufferTime getInfo "
     "checkPolicyFile?/hpr maxPauseBufferTime?/hpr backBufferTime?/hpr"},
    {"NetConnection", "hp", "constructor __proto__ prototype"},
    {"NetConnection.prototype", "hp",
     "constructor __proto__ proxyType=none connectedProxyType?/hpr usingTLS?/hpr protocol?/hpr "
     "connect close call addHeader nearNonce?/hpr farNonce?/hpr"},
    {"Color", "hp", "constructor __proto__ prototype"},
    {"Color.prototype", "hpr", "constructor __proto__ setRGB setTransform getRGB getTransform"},
    {"AsBroadcaster", "hp",
     "constructor __proto__ prototype broadcastMessage addListener removeListener initialize"},
    {"AsBroadcaster.addListener", "hp", "constructor __proto__ prototype"},
    {"AsBroadcaster.removeListener", "hp", "constructor __proto__ prototype"},
    {"XMLSocket", "hp", "constructor __proto__ prototype"},
    {"XMLSocket.prototype", "hp",
     "constructor __proto__ connect send close onData getTimeout setTimeout"},
    {"MovieClip", "hp", "constructor __proto__ prototype"},
    {"MovieClip.prototype", "hp",
     "constructor __proto__ useHandCursor#true enabled#true tabIndex?/hpr _lockroot?/hpr "
     "cacheAsBitmap?/hpr opaqueBackground?/hpr scrollRect?/hpr filters?/hpr transform?/hpr "
     "blendMode?/hpr forceSmoothing?/hpr scale9Grid?/hpr meth getURL unloadMovie "
     "loadVariables loadMovie attachMovie swapDepths localToGlobal globalToLocal hitTest "
     "getBounds getBytesTotal getBytesLoaded attachAudio attachVideo getDepth setMask play "
     "stop nextFrame prevFrame gotoAndPlay gotoAndStop duplicateMovieClip removeMovieClip "
     "startDrag stopDrag getNextHighestDepth getInstanceAtDepth getSWFVersion attachBitmap "
     "getRect createEmptyMovieClip beginFill beginGradientFill moveTo lineTo curveTo "
     "lineStyle endFill clear lineGradientStyle beginMeshFill beginBitmapFill "
     "createTextField getTextSnapshot"},
    {"Function", "hp", "prototype constructor __proto__"},
    {"Function.prototype", "hp", "constructor __proto__ call apply"},
    {"ASnative", "", "~"},
    {"ASconstructor", "", "~"},
    {"Object", "hpr", "prototype constructor __proto__ registerClass"},
    {"Object.prototype", "hp",
     "constructor watch unwatch addProperty valueOf toString hasOwnProperty isPrototypeOf "
     "isPropertyEnumerable toLocaleString"},
    {"Object.prototype.toLocaleString", "hp", "constructor __proto__ prototype"},
};

// Names only movies of some versions see.
struct Seen {
    // Dotted path from _global to the property itself. All parts but the last are resolved with
    // OwnPath, and the last names the property on that owner. PrintJob.prototype.start flags start
    // on PrintJob.prototype, and a path without a dot, such as flash, names a global.
    const char* path;
    // ORed onto the property's flags in the last pass of RegisterDeclarations, after every entry
    // has set its flags, so these bits are never replaced. A property that does not exist is
    // skipped.
    std::uint16_t hideFlags;
};

// Each row marks one property only. flash is flagged, but objects below it such as flash.geom get
// nothing from this table. TextField.prototype marks the prototype member of TextField, not the
// members inside it.
inline constexpr Seen kSeen[] = {
    {"Function", flag::OnlyFrom6},
    {"TextField.prototype", flag::OnlyFrom6},
    {"AsBroadcaster.prototype", flag::OnlyFrom6},
    {"TextField.StyleSheet", flag::OnlyFrom7},
    {"PrintJob.prototype.start", flag::OnlyFrom7},
    {"PrintJob.prototype.addPage", flag::OnlyFrom7},
    {"PrintJob.prototype.send", flag::OnlyFrom7},
    {"flash", flag::OnlyFrom8},
};

}  // namespace swf::avm1::declarations
