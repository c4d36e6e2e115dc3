#pragma once

#include "CloudServer.h"
#include "RelayServer.h"

#include <gtest/gtest.h>

#include <memory>

// Makes the relay and the cloud service it answers for over those options, then starts both:
// the cloud first, as the server program does.
inline ::testing::AssertionResult startRelayWithCloud(const RelayServer::Options &relayOptions,
                                                      const CloudServer::Options &cloudOptions,
                                                      std::unique_ptr<RelayServer> &relay,
                                                      std::unique_ptr<CloudServer> &cloud)
{
    relay = std::make_unique<RelayServer>(relayOptions);
    cloud = std::make_unique<CloudServer>(cloudOptions);
    relay->setCloud(cloud.get());
    QString error;
    if (!cloud->start(&error))
        return ::testing::AssertionFailure() << "the cloud service did not start: " << error.toStdString();
    if (!relay->start(&error))
        return ::testing::AssertionFailure() << "the relay did not start: " << error.toStdString();
    return ::testing::AssertionSuccess();
}
