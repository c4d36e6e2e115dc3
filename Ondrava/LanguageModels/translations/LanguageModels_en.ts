<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message>
        <source>还没有配置 API Key，请到「设置 → 模型」填写。</source>
        <translation>No API key is set up yet. Add one in Settings → Models.</translation>
    </message>
    <message>
        <source>还没有选择模型，请到「设置 → 模型」选择。</source>
        <translation>No model is selected yet. Choose one in Settings → Models.</translation>
    </message>
    <message>
        <source>%@ 的 API Key 无效或已过期，请检查「设置 → 模型」。</source>
        <translation>The API key for %@ is invalid or has expired. Check Settings → Models.</translation>
    </message>
    <message>
        <source>API Key 无效或已过期，请检查「设置 → 模型」。</source>
        <translation>The API key is invalid or has expired. Check Settings → Models.</translation>
    </message>
    <message>
        <source>请求太频繁或额度已用完，稍后再试。</source>
        <translation>Too many requests, or the quota is used up. Try again later.</translation>
    </message>
    <message>
        <source>请求被拒绝：%@</source>
        <translation>Request refused: %@</translation>
    </message>
    <message>
        <source>模型服务暂时不可用，稍后再试。</source>
        <translation>The model service is unavailable right now. Try again later.</translation>
    </message>
    <message>
        <source>网络连接失败，请检查网络。</source>
        <translation>Network connection failed. Check your network.</translation>
    </message>
    <message>
        <source>当前模型不支持图片理解。</source>
        <translation>The current model cannot read images.</translation>
    </message>
    <message>
        <source>请到「设置 → 岚朵账号」登录。</source>
        <translation>Sign in under Settings → Velmor account.</translation>
    </message>
    <message>
        <source>今天的岚朵云端额度用完了，或者服务繁忙，明天再试。</source>
        <translation>Today's Velmor Cloud quota is used up, or the service is busy. Try again tomorrow.</translation>
    </message>
    <message>
        <source>%@ 返回的是一个网页，不是模型服务。请检查「设置 → 模型」里的服务地址。</source>
        <translation>%@ answered with a web page, not the model service. Check the service address in Settings → Models.</translation>
    </message>
    <message>
        <source>%@ 上没有程序在接收请求。本机的模型服务启动了吗？</source>
        <translation>Nothing is listening at %@. Is the local model service running?</translation>
    </message>
    <message>
        <source>钥匙串已锁定，暂时读不到 API Key。解锁钥匙串后再试。</source>
        <translation>The keyring is locked, so the API key cannot be read. Unlock the keyring and try again.</translation>
    </message>
    <message>
        <source>模型服务出错了：%@</source>
        <translation>The model service reported an error: %@</translation>
    </message>
    <message>
        <source>这条回复一次要做的操作太多了，一个也没有做。点重试会请它分几步来做。</source>
        <translation>The reply asked for too many actions at once, so none of them ran. Tap Retry to have it take them a few at a time.</translation>
    </message>
    <message>
        <source>搜索服务 %@ 没有回应，稍后再试。</source>
        <translation>The search service at %@ did not answer. Try again later.</translation>
    </message>
    <message>
        <source>已配置</source>
        <translation>Set up</translation>
    </message>
    <message>
        <source>中国</source>
        <translation>China</translation>
    </message>
    <message>
        <source>国际</source>
        <translation>International</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>为保护 API Key，http:// 只能用于本机或局域网地址，请改用 https://</source>
        <translation>To protect your API key, http:// is only allowed for this computer or the local network. Use https:// instead.</translation>
    </message>
    <message>
        <source>该服务不支持联网搜索</source>
        <translation>This service does not support web search</translation>
    </message>
    <message>
        <source>搜索返回的内容无法解析</source>
        <translation>The search reply could not be read</translation>
    </message>
    <message>
        <source>搜索没有返回结果</source>
        <translation>The search returned no results</translation>
    </message>
    <message>
        <source>没有执行联网搜索（服务商可能没开通联网插件）</source>
        <translation>No web search was run (the provider may not have enabled its web search plugin)</translation>
    </message>
</context>
</TS>
