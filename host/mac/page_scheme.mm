#include "host/mac/page_scheme.h"

#include <string>

#include "host/scheme_response.h"

@implementation VeltoPageScheme {
  std::span<const velto::EmbeddedFile> _files;
}

- (instancetype)initWithFiles:(std::span<const velto::EmbeddedFile>)files {
  if ((self = [super init])) _files = files;
  return self;
}

- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)task {
  NSURL* url = task.request.URL;
  const char* uri = url.absoluteString.UTF8String;
  const velto::AssetResponse asset = velto::serve_asset(_files, uri ? uri : "");
  NSMutableDictionary<NSString*, NSString*>* headers = [NSMutableDictionary dictionary];
  for (const auto& [name, value] : velto::scheme_response_headers(asset))
    headers[@(name.c_str())] = @(value.c_str());
  NSHTTPURLResponse* response = [[NSHTTPURLResponse alloc] initWithURL:url
                                                            statusCode:asset.status
                                                           HTTPVersion:@"HTTP/1.1"
                                                          headerFields:headers];
  [task didReceiveResponse:response];
  // The bytes are static: no copy.
  [task didReceiveData:[NSData dataWithBytesNoCopy:const_cast<char*>(asset.body.data())
                                            length:asset.body.size()
                                      freeWhenDone:NO]];
  [task didFinish];
}

// Every answer is finished before start returns; nothing is left to stop.
- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)task {
}

@end
