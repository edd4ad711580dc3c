/*
 * Forwards the audio device's prepare, render and release calls to a JUCE transport, and runs the
 * read-ahead thread for the object's whole life.
 */
#include "ui/Player.h"

namespace tc
{

Player::Player()
{
    readAhead.startThread (juce::Thread::Priority::normal);
}

Player::~Player()
{
    // Detached first, because readerSource is declared after transport and so is destroyed before
    // it.
    transport.setSource (nullptr);
    readAhead.stopThread (2000);
}

void Player::prepareToPlay (int block, double rate)
{
    deviceRate = rate;
    transport.prepareToPlay (block, rate);
}

void Player::releaseResources()
{
    transport.releaseResources();
}

void Player::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    transport.getNextAudioBlock (info);
}

void Player::play()
{
    resync = true;
    transport.start();
}

} // namespace tc
