// The Apple API the macOS backend uses that Debian's GNUstep does not declare
// (or declares otherwise), written as Apple's SDK declares it, so that
// host/mac/*.mm type-check on Linux (run.sh). Never linked, never run.
//
// Each declaration carries the first macOS version that has it. Faithfulness
// is not taken on trust: on a Mac, sdk_conformance.mm includes the real SDK
// headers and then this file with VELTO_SDK_CHECK=1 (sdk_macros.h), and every
// declaration here must match the SDK's, or the build fails. The CI workflow
// for macOS runs it.
//
// Values (key codes, flags, error numbers) are Apple's, from the SDK's
// headers as documented; GNUstep's own values for AppKit constants differ in
// places (NSStatusWindowLevel is 21 there, 25 on a Mac), so the backend
// never relies on a number from GNUstep.
#pragma once

#if !(defined(VELTO_SDK_CHECK) && VELTO_SDK_CHECK)
#import <AppKit/AppKit.h>
#endif

#include <cstdint>

#include "sdk_macros.h"

// ---- Core Graphics / Foundation names GNUstep lacks -----------------------------
// On Apple's 64-bit SDK NSRect is CGRect (and so on); GNUstep has only the NS names.
typedef NSRect CGRect;
// A typedef may be repeated in C++ only with the same type, so where the SDK's headers come first,
// a mismatch in these plain typedefs is a compile error without any macro.
typedef NSPoint CGPoint;
typedef NSSize CGSize;
typedef uint32_t CGDirectDisplayID;
// Signed, since levels below the normal window level are negative.
typedef NSInteger NSWindowLevel;
typedef NSString* NSDeviceDescriptionKey;
typedef NSString* NSKeyValueChangeKey;

// ---- AppKit gaps ------------------------------------------------------------------
@class CALayer;

VELTO_CATEGORY(NSView, VeltoAppleSDK)
@property BOOL wantsLayer;                        // 10.5
// Nil until the view is layer-backed, so set wantsLayer before using it.
@property(nullable, strong) CALayer* layer;       // 10.5
@end

// NSWindow adopts NSAppearanceCustomization (10.9) in the SDK.
VELTO_CATEGORY(NSWindow, VeltoAppleSDKAppearance)
@property(nullable, strong) NSAppearance* appearance;  // 10.9
@end


// NSEventMask, NSEventModifierFlags: the 10.12 names (NS_OPTIONS: typedef + anonymous enum).
VELTO_OPTIONS_BEGIN(NSEventMaskNames, unsigned long long)
  VELTO_VALUE(NSEventMaskKeyDown, 1ULL << 10)
  VELTO_VALUE(NSEventMaskKeyUp, 1ULL << 11)
  VELTO_VALUE(NSEventMaskFlagsChanged, 1ULL << 12)
  VELTO_VALUE(NSEventMaskMouseEntered, 1ULL << 8)
  VELTO_VALUE(NSEventMaskMouseExited, 1ULL << 9)
VELTO_ENUM_END
VELTO_OPTIONS_BEGIN(NSEventModifierFlagNames, NSUInteger)
  VELTO_VALUE(NSEventModifierFlagShift, 1UL << 17)
  VELTO_VALUE(NSEventModifierFlagControl, 1UL << 18)
  VELTO_VALUE(NSEventModifierFlagOption, 1UL << 19)
  VELTO_VALUE(NSEventModifierFlagCommand, 1UL << 20)
  VELTO_VALUE(NSEventModifierFlagDeviceIndependentFlagsMask, 0xffff0000UL)
VELTO_ENUM_END

// Foundation: the 10.15 name (GNUstep has the older NSJSONReadingAllowFragments).
VELTO_OPTIONS_BEGIN(NSJSONReadingNames, NSUInteger)
  VELTO_VALUE(NSJSONReadingFragmentsAllowed, 1UL << 2)
VELTO_ENUM_END

VELTO_CATEGORY(NSApplication, VeltoAppleSDK)
- (NSApplicationActivationPolicy)activationPolicy;                        // 10.6
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;  // 10.6
// The appearance actually in effect, read-only. The window's settable `appearance` may be nil,
// which means it inherits one.
@property(readonly, strong) NSAppearance* effectiveAppearance;           // 10.14 (NSAppearanceCustomization)
@end

VELTO_CATEGORY(NSEvent, VeltoAppleSDK)
+ (nullable id)addGlobalMonitorForEventsMatchingMask:(NSEventMask)mask handler:(void (^)(NSEvent* event))block;  // 10.6
+ (nullable id)addLocalMonitorForEventsMatchingMask:(NSEventMask)mask
                                            handler:(NSEvent* _Nullable (^)(NSEvent* event))block;  // 10.6
+ (void)removeMonitor:(id)eventMonitor;  // 10.6
// Both add calls return a token, or nil, to keep for removeMonitor. A global handler only observes
// events sent to other applications, hence its void block; a local handler returns the event to
// pass it on, or nil to swallow it.
@end

VELTO_CATEGORY(NSScreen, VeltoAppleSDK)
@property(readonly, copy) NSString* localizedName;  // 10.15
@end

VELTO_CATEGORY(NSWindow, VeltoAppleSDK)
- (NSRect)convertRectToBacking:(NSRect)rect;  // 10.7
// Converts points to pixels: on a display with scale 2, a 100 x 50 rectangle becomes 200 x 100.
@end

VELTO_CATEGORY(NSPasteboard, VeltoAppleSDK)
- (NSInteger)clearContents;  // 10.6
// Call it before writing: it takes ownership of the pasteboard and returns the new change count.
@end

// ---- QuartzCore (none in GNUstep's AppKit) ------------------------------------------
VELTO_CLASS(CALayer, NSObject)  // 10.5
@property(nullable) CGColorRef backgroundColor;
// Reads go through the selector isOpaque, while writes still use setOpaque:.
@property(getter=isOpaque) BOOL opaque;
@end

// ---- WebKit (none in GNUstep) ------------------------------------------------------
@class WKWebView, WKWebViewConfiguration, WKPreferences, WKUserContentController, WKScriptMessage, WKFrameInfo, WKContentWorld,
    WKUserScript, WKWebsiteDataStore, WKNavigationAction, WKNavigation;
// Forward names let declarations refer to later ones: WKScriptMessage has a WKWebView property,
// though that class closes this section.
@protocol WKURLSchemeTask;

VELTO_ENUM_BEGIN(NSInteger, WKUserScriptInjectionTime)  // 10.10
  VELTO_VALUE(WKUserScriptInjectionTimeAtDocumentStart, 0)
  VELTO_VALUE(WKUserScriptInjectionTimeAtDocumentEnd, 1)
VELTO_ENUM_END

VELTO_ENUM_BEGIN(NSInteger, WKNavigationActionPolicy)  // 10.10
  VELTO_VALUE(WKNavigationActionPolicyCancel, 0)
  VELTO_VALUE(WKNavigationActionPolicyAllow, 1)
VELTO_ENUM_END

VELTO_CLASS(WKContentWorld, NSObject)  // 11.0
@property(class, nonatomic, readonly) WKContentWorld* pageWorld;
// The world the page's own scripts run in. A handler registered in another world would be
// invisible to them.
@end

VELTO_CLASS(WKFrameInfo, NSObject)  // 10.10
@property(nonatomic, readonly, getter=isMainFrame) BOOL mainFrame;
@property(nonatomic, readonly, copy) NSURLRequest* request;
@end

VELTO_CLASS(WKScriptMessage, NSObject)  // 10.10
@property(nonatomic, readonly, copy) id body;
// Weak and nullable: a message does not keep its view alive, so check for nil.
@property(nullable, nonatomic, readonly, weak) WKWebView* webView;
// Tells a message from the main frame apart from one sent by a subframe.
@property(nonatomic, readonly, copy) WKFrameInfo* frameInfo;
@property(nonatomic, readonly, copy) NSString* name;
@end

VELTO_PROTOCOL(WKScriptMessageHandlerWithReply)  // 11.0
VELTO_REQUIRED
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id _Nullable reply, NSString* _Nullable errorMessage))replyHandler;
// A non-nil errorMessage rejects the page's promise; otherwise `reply` resolves it. The block may
// be called after the method returns, but at most once.
@end

VELTO_CLASS(WKUserScript, NSObject)  // 10.10
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly;
// With forMainFrameOnly set to NO, the script is injected into subframes as well.
@end

VELTO_CLASS(WKUserContentController, NSObject)  // 10.10
- (void)addUserScript:(WKUserScript*)userScript;
- (void)addScriptMessageHandlerWithReply:(id<WKScriptMessageHandlerWithReply>)scriptMessageHandlerWithReply
                            contentWorld:(WKContentWorld*)contentWorld
                                    name:(NSString*)name;  // 11.0
// The controller retains the handler, so a handler that in turn owns the web view forms a retain
// cycle. The page reaches it as window.webkit.messageHandlers under `name`.
@end

VELTO_PROTOCOL(WKURLSchemeTask)  // 10.13
VELTO_REQUIRED
@property(nonatomic, readonly, copy) NSURLRequest* request;
- (void)didReceiveResponse:(NSURLResponse*)response;
- (void)didReceiveData:(NSData*)data;
- (void)didFinish;
- (void)didFailWithError:(NSError*)error;
// Order matters: first the response, then data in any number of pieces, then either didFinish or
// didFailWithError. WebKit raises an exception for calls out of order.
@end

VELTO_PROTOCOL(WKURLSchemeHandler)  // 10.13
VELTO_REQUIRED
- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
// Once stopURLSchemeTask has been called, the task must receive no more callbacks, so work still
// under way has to be dropped.
@end

VELTO_CLASS(WKWebsiteDataStore, NSObject)  // 10.11
+ (WKWebsiteDataStore*)nonPersistentDataStore;
// Keeps cookies, caches and storage in memory only.
@end

VELTO_CLASS(WKPreferences, NSObject)  // 10.10
@property(nonatomic) BOOL javaScriptCanOpenWindowsAutomatically;
@end

VELTO_CLASS(WKWebViewConfiguration, NSObject)  // 10.10
@property(nonatomic, strong) WKPreferences* preferences;
@property(nonatomic, strong) WKUserContentController* userContentController;
@property(nonatomic, strong) WKWebsiteDataStore* websiteDataStore;
- (void)setURLSchemeHandler:(nullable id<WKURLSchemeHandler>)urlSchemeHandler forURLScheme:(NSString*)urlScheme;  // 10.13
// The web view copies its configuration when created, so scheme handlers must be set before that.
// WebKit raises an exception for a scheme it handles itself, such as https, or one registered
// twice.
@end

VELTO_CLASS(WKNavigationAction, NSObject)  // 10.10
@property(nullable, nonatomic, readonly, copy) WKFrameInfo* targetFrame;
// Also present when targetFrame is nil, which means the navigation asks for a new window, so the
// destination can be checked in both cases.
@property(nonatomic, readonly, copy) NSURLRequest* request;
@end

VELTO_PROTOCOL(WKNavigationDelegate)  // 10.10
VELTO_OPTIONAL
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler;
// An implementation must call decisionHandler exactly once, at once or later.
@end

VELTO_CLASS(WKWebView, NSView)  // 10.10
- (instancetype)initWithFrame:(CGRect)frame configuration:(WKWebViewConfiguration*)configuration;
// Weak: the view does not keep its delegate alive, so something else must own it.
@property(nullable, nonatomic, weak) id<WKNavigationDelegate> navigationDelegate;
@property(nullable, nonatomic, readonly, copy) NSURL* URL;
@property(nonatomic) BOOL allowsBackForwardNavigationGestures;
@property(nonatomic) BOOL allowsMagnification;
- (nullable WKNavigation*)loadRequest:(NSURLRequest*)request;
- (void)evaluateJavaScript:(NSString*)javaScriptString
         completionHandler:(void (^_Nullable)(_Nullable id, NSError* _Nullable error))completionHandler;
// Assigning nil restores the default colour, so reading it does not give nil.
@property(nonatomic, null_resettable, copy) NSColor* underPageBackgroundColor;  // 12.0
@end

// ---- Carbon hot keys (HIToolbox; none in GNUstep) ----------------------------------
extern "C" {
typedef int32_t SInt32;
typedef uint32_t UInt32;
typedef SInt32 OSStatus;
// Four characters packed into 32 bits, the first one highest: 'keyb' is 0x6B657962.
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef UInt32 OptionBits;
typedef unsigned long ItemCount;
// As unsigned long, ItemCount and ByteCount are 64 bits wide on a 64-bit Mac, so a UInt32 cannot
// stand in for outActualSize.
typedef unsigned long ByteCount;
typedef OSType EventParamName;
typedef OSType EventParamType;
// Pointers to distinct incomplete structs: the compiler rejects an EventHandlerRef where an
// EventHotKeyRef is expected.
typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef struct OpaqueEventHotKeyRef* EventHotKeyRef;
// A plain C function pointer, so a lambda with captures does not fit; context travels through
// inUserData.
typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent, void* inUserData);
typedef EventHandlerProcPtr EventHandlerUPP;
}

// Chosen by the caller at registration, and read back from the event to tell which hot key fired.
VELTO_STRUCT_BEGIN(EventHotKeyID)
  VELTO_FIELD(EventHotKeyID, OSType, signature)
  VELTO_FIELD(EventHotKeyID, UInt32, id)
VELTO_STRUCT_END(EventHotKeyID)

VELTO_STRUCT_BEGIN(EventTypeSpec)
  VELTO_FIELD(EventTypeSpec, OSType, eventClass)
  VELTO_FIELD(EventTypeSpec, UInt32, eventKind)
VELTO_STRUCT_END(EventTypeSpec)

VELTO_CONSTANTS_BEGIN(CarbonHotKeyValues)
  VELTO_VALUE(noErr, 0)
  VELTO_VALUE(kEventClassKeyboard, 'keyb')
  VELTO_VALUE(kEventHotKeyPressed, 5)
  VELTO_VALUE(kEventHotKeyReleased, 6)
  VELTO_VALUE(kEventParamDirectObject, '----')
  VELTO_VALUE(typeEventHotKeyID, 'hkid')
  VELTO_VALUE(cmdKey, 1 << 8)
  VELTO_VALUE(shiftKey, 1 << 9)
  VELTO_VALUE(optionKey, 1 << 11)
  VELTO_VALUE(controlKey, 1 << 12)
  VELTO_VALUE(eventHotKeyExistsErr, -9878)
  VELTO_VALUE(kVK_ANSI_N, 0x2D)
VELTO_ENUM_END

extern "C" {
EventTargetRef GetApplicationEventTarget(void);
// inNumTypes counts the entries of inList: hearing both press and release takes two, of
// kEventClassKeyboard with kinds 5 and 6.
OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, ItemCount inNumTypes,
                             const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef);
OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef);
// For a hot key event, ask for kEventParamDirectObject as typeEventHotKeyID with a buffer of
// sizeof(EventHotKeyID), 8 bytes.
OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, ByteCount inBufferSize, ByteCount* outActualSize,
                           void* outData);
UInt32 GetEventKind(EventRef inEvent);
// Modifiers are the Carbon bits, not NSEvent flags: command with shift is 256 + 512 = 768, whereas
// NSEventModifierFlagCommand is 1 << 20.
OSStatus RegisterEventHotKey(UInt32 inHotKeyCode, UInt32 inHotKeyModifiers, EventHotKeyID inHotKeyID,
                             EventTargetRef inTarget, OptionBits inOptions, EventHotKeyRef* outRef);
// Takes the reference that RegisterEventHotKey stored in outRef, so keep it as long as the key is
// registered.
OSStatus UnregisterEventHotKey(EventHotKeyRef inHotKey);
}

// ---- kqueue (BSD; Linux has none) --------------------------------------------------
// <sys/event.h> declares these constants as macros; in check mode each is
// compared with the SDK's value.
VELTO_DEFINE(int16_t, EVFILT_VNODE, -4)
VELTO_DEFINE(int16_t, EVFILT_USER, -10)
VELTO_DEFINE(uint16_t, EV_ADD, 0x0001)
VELTO_DEFINE(uint16_t, EV_CLEAR, 0x0020)
VELTO_DEFINE(uint16_t, EV_ERROR, 0x4000)
VELTO_DEFINE(uint32_t, NOTE_TRIGGER, 0x01000000)
VELTO_DEFINE(uint32_t, NOTE_DELETE, 0x00000001)
VELTO_DEFINE(uint32_t, NOTE_WRITE, 0x00000002)
VELTO_DEFINE(uint32_t, NOTE_EXTEND, 0x00000004)
VELTO_DEFINE(uint32_t, NOTE_ATTRIB, 0x00000008)
VELTO_DEFINE(uint32_t, NOTE_LINK, 0x00000010)
VELTO_DEFINE(uint32_t, NOTE_RENAME, 0x00000020)
VELTO_DEFINE(uint32_t, NOTE_REVOKE, 0x00000040)
// <fcntl.h>: open a file only to watch it, without keeping its volume busy.
VELTO_DEFINE(int, O_EVTONLY, 0x00008000)

#if defined(VELTO_SDK_CHECK) && VELTO_SDK_CHECK
static_assert(std::is_same_v<decltype(((struct kevent*)nullptr)->ident), uintptr_t>, "kevent::ident");
// decltype does not evaluate its operand, so the null pointer only serves to name the member.
static_assert(std::is_same_v<decltype(((struct kevent*)nullptr)->filter), int16_t>, "kevent::filter");
static_assert(std::is_same_v<decltype(((struct kevent*)nullptr)->flags), uint16_t>, "kevent::flags");
static_assert(std::is_same_v<decltype(((struct kevent*)nullptr)->fflags), uint32_t>, "kevent::fflags");
static_assert(std::is_same_v<decltype(((struct kevent*)nullptr)->data), intptr_t>, "kevent::data");
static_assert(std::is_same_v<decltype(((struct kevent*)nullptr)->udata), void*>, "kevent::udata");
// 8 + 2 + 2 + 4 + 8 + 8 = 32 with no padding; the size catches an extra member that the type
// checks would miss.
static_assert(sizeof(struct kevent) == 32, "kevent: size");
#else
// One record serves both as a change to register and as an event returned. The function kevent
// below hides this name, so uses of the type need the `struct` keyword.
struct kevent {  // 10.3
  // A file descriptor for EVFILT_VNODE; a number of the caller's choosing for EVFILT_USER.
  uintptr_t ident;
  int16_t filter;
  // EV_ADD | EV_CLEAR is 0x0021: register, and reset the state after each delivery. On return,
  // EV_ERROR marks a failed change.
  uint16_t flags;
  // The NOTE_ bits: those wanted when registering, those that occurred on return. NOTE_WRITE |
  // NOTE_RENAME is 0x22.
  uint32_t fflags;
  // Holds the errno value when EV_ERROR is set.
  intptr_t data;
  void* udata;
};
#endif
extern "C" {
// Returns a descriptor to be closed with close(), or -1 on failure.
int kqueue(void);
// Applies the changes first, then waits for events. Returns how many were stored, 0 when the
// timeout expires, or -1 with errno set; a null timeout waits indefinitely.
int kevent(int kq, const struct kevent* changelist, int nchanges, struct kevent* eventlist, int nevents,
           const struct timespec* timeout);
}
