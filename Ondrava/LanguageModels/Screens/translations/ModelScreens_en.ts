<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>FallbackServicePicker</name>
    <message>
        <source>用当前服务</source>
        <translation>Use the current service</translation>
    </message>
    <message>
        <source>服务</source>
        <translation>Service</translation>
    </message>
</context>
<context>
    <name>ModelPickerSheet</name>
    <message>
        <source>选择模型</source>
        <translation>Choose a model</translation>
    </message>
    <message>
        <source>搜索模型</source>
        <translation>Search models</translation>
    </message>
</context>
<context>
    <name>ModelServicesScreen</name>
    <message>
        <source>在下面选一家服务填上 API Key，或添加一个 OpenAI 兼容的服务，就能开始对话。</source>
        <translation>Pick a service below and enter its API key, or add an OpenAI-compatible service, and you can start chatting.</translation>
    </message>
    <message>
        <source>还没有可用的模型服务</source>
        <translation>No model service set up yet</translation>
    </message>
    <message>
        <source>模型</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>选择岚朵使用的模型服务。每家的 Key 分开保存在系统钥匙串，只在本机。</source>
        <translation>Choose the model service Velmor uses. Each service's key is kept separately in the system keyring, on this device only.</translation>
    </message>
    <message>
        <source>当前使用</source>
        <translation>In use</translation>
    </message>
    <message>
        <source>模型服务</source>
        <translation>Model services</translation>
    </message>
    <message>
        <source>搜索，如 GPT、Gemini、DeepSeek</source>
        <translation>Search, e.g. GPT, Gemini, DeepSeek</translation>
    </message>
    <message>
        <source>添加自定义服务</source>
        <translation>Add a custom service</translation>
    </message>
    <message>
        <source>能力补位</source>
        <translation>Fallbacks</translation>
    </message>
    <message>
        <source>看图补位</source>
        <translation>Image fallback</translation>
    </message>
    <message>
        <source>联网补位</source>
        <translation>Web search fallback</translation>
    </message>
    <message>
        <source>AI 数据共享</source>
        <translation>AI data sharing</translation>
    </message>
    <message>
        <source>撤回</source>
        <translation>Withdraw</translation>
    </message>
</context>
<context>
    <name>MoreModelsRow</name>
    <message>
        <source>更多模型…</source>
        <translation>More models…</translation>
    </message>
</context>
<context>
    <name>Ondrava</name>
    <message>
        <source>已保存，%1 已设为当前服务</source>
        <translation>Saved. %1 is now the current service</translation>
    </message>
    <message>
        <source>填上 Base URL 并保存后，才能设为当前</source>
        <translation>Enter a base URL and save before making it current</translation>
    </message>
    <message>
        <source>填上模型名称并保存后，才能设为当前</source>
        <translation>Enter a model name and save before making it current</translation>
    </message>
    <message>
        <source>填上 API Key 并保存后，才能设为当前</source>
        <translation>Enter an API key and save before making it current</translation>
    </message>
    <message>
        <source>检测失败，请检查 Key 和模型名称</source>
        <translation>Check failed; please check the key and the model name</translation>
    </message>
    <message>
        <source>图片理解可用</source>
        <translation>Image understanding available</translation>
    </message>
    <message>
        <source>该模型不支持图片</source>
        <translation>This model does not support images</translation>
    </message>
    <message>
        <source>还没有选择模型</source>
        <translation>No model chosen yet</translation>
    </message>
    <message>
        <source>没有找到「%1」。换个关键词试试，或在模型设置里添加为自定义服务（OpenAI 兼容）。</source>
        <translation>“%1” not found. Try another word, or add it as a custom (OpenAI-compatible) service in the model settings.</translation>
    </message>
    <message>
        <source>当前</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>已配置</source>
        <translation>Set up</translation>
    </message>
    <message>
        <source>未配置</source>
        <translation>Not set up</translation>
    </message>
    <message>
        <source>用当前服务</source>
        <translation>Use the current service</translation>
    </message>
    <message>
        <source>已同意：对话内容会发送给你选择的模型服务处理</source>
        <translation>Agreed: conversations are sent to the model service you chose</translation>
    </message>
    <message>
        <source>未同意：开始第一次对话时会征求你的同意</source>
        <translation>Not agreed: you will be asked at your first conversation</translation>
    </message>
    <message>
        <source>已撤回，AI 功能已停用</source>
        <translation>Withdrawn; AI features are off</translation>
    </message>
    <message>
        <source>没有找到「%1」。可以直接在「模型名称」里填写。</source>
        <translation>“%1” not found. You can type it into “Model name”.</translation>
    </message>
    <message>
        <source>看图未检测</source>
        <translation>Images not checked</translation>
    </message>
    <message>
        <source>看图 ✓</source>
        <translation>Images ✓</translation>
    </message>
    <message>
        <source>不能看图</source>
        <translation>Cannot read images</translation>
    </message>
    <message>
        <source>联网 ✓</source>
        <translation>Web ✓</translation>
    </message>
    <message>
        <source>不能联网</source>
        <translation>Cannot search the web</translation>
    </message>
    <message>
        <source>联网未检测</source>
        <translation>Web not checked</translation>
    </message>
    <message>
        <source>添加自定义服务</source>
        <translation>Add a custom service</translation>
    </message>
    <message>
        <source>这一家的 Key 会从本机删除。自定义服务的 Key 不同步，其它设备不受影响。</source>
        <translation>This service's key will be deleted from this device. Keys of custom services are not synced; other devices keep theirs.</translation>
    </message>
    <message>
        <source>这一家的 Key 会从本机删除。开着 Key 同步时，其它设备上的也会删除。</source>
        <translation>This service's key will be deleted from this device. With key sync on, it is deleted on your other devices too.</translation>
    </message>
    <message>
        <source>已保存</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>Key 没有保存：系统钥匙串不可用</source>
        <translation>Key not saved: the system keyring is unavailable</translation>
    </message>
    <message>
        <source>已切换到 %1</source>
        <translation>Switched to %1</translation>
    </message>
    <message>
        <source>Key 没有删除：系统钥匙串不可用</source>
        <translation>Key not deleted: the system keyring is unavailable</translation>
    </message>
    <message>
        <source>已删除 Key</source>
        <translation>Key deleted</translation>
    </message>
    <message>
        <source>失败：%1</source>
        <translation>Failed: %1</translation>
    </message>
    <message>
        <source>这次没能检测看图能力，稍后再测试一次。</source>
        <translation>Image reading could not be checked this time; try again later.</translation>
    </message>
    <message>
        <source>这次没能检测联网能力：%1</source>
        <translation>Web search could not be checked this time: %1</translation>
    </message>
    <message>
        <source>连接正常（%1ms）：%2</source>
        <translation>Connected (%1 ms): %2</translation>
    </message>
    <message>
        <source>已配置（输入新 Key 以替换）</source>
        <translation>Configured (enter a new key to replace it)</translation>
    </message>
    <message>
        <source>粘贴 API Key</source>
        <translation>Paste the API key</translation>
    </message>
</context>
<context>
    <name>ProviderPickerList</name>
    <message>
        <source>搜索，如 GPT、Gemini、DeepSeek</source>
        <translation>Search, e.g. GPT, Gemini, DeepSeek</translation>
    </message>
</context>
<context>
    <name>ProviderScreen</name>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>如：我的 OpenAI 兼容服务</source>
        <translation>e.g. My OpenAI-compatible service</translation>
    </message>
    <message>
        <source>地址需以 http:// 或 https:// 开头</source>
        <translation>The address must start with http:// or https://</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>测试中…</source>
        <translation>Testing…</translation>
    </message>
    <message>
        <source>测试连接</source>
        <translation>Test connection</translation>
    </message>
    <message>
        <source>设为当前</source>
        <translation>Make current</translation>
    </message>
    <message>
        <source>删除 Key</source>
        <translation>Delete key</translation>
    </message>
    <message>
        <source>删除这个服务</source>
        <translation>Remove this service</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>这个服务和它的 Key 会从本机删除。</source>
        <translation>This service and its key will be removed from this device.</translation>
    </message>
</context>
<context>
    <name>ProviderSearchBox</name>
    <message>
        <source>清空搜索</source>
        <translation>Clear search</translation>
    </message>
</context>
<context>
    <name>ProviderSetupFields</name>
    <message>
        <source>可选模型</source>
        <translation>Available models</translation>
    </message>
    <message>
        <source>模型名称</source>
        <translation>Model name</translation>
    </message>
    <message>
        <source>去获取 API Key →</source>
        <translation>Get an API key →</translation>
    </message>
</context>
<context>
    <name>SearchFallbackSheet</name>
    <message>
        <source>联网补位</source>
        <translation>Web search fallback</translation>
    </message>
    <message>
        <source>当前服务不能联网时，用这一家来搜。</source>
        <translation>When the current service cannot search the web, search with this one.</translation>
    </message>
</context>
<context>
    <name>VisionFallbackSheet</name>
    <message>
        <source>看图补位</source>
        <translation>Image fallback</translation>
    </message>
    <message>
        <source>看图用的模型</source>
        <translation>Model for images</translation>
    </message>
    <message>
        <source>测试中…</source>
        <translation>Testing…</translation>
    </message>
    <message>
        <source>保存并检测</source>
        <translation>Save and check</translation>
    </message>
    <message>
        <source>该模型不支持图片</source>
        <translation>This model does not support images</translation>
    </message>
</context>
</TS>
