package com.quarnell.ombrisk3d.scene;

/**
 * The scene's clock: the frame shown, from 1 to the header's total frames,
 * advancing at its frames per second while the scene plays.
 *
 * The header's playback flags decide when it plays: "play after load"
 * (0x8) starts it once the scene is ready; "play on mouse over" (0x20)
 * plays it while the mouse is over the movie and pauses it when the mouse
 * leaves; "loop" (0x10) starts the animation again at frame 1 after its
 * last frame, and without it the scene stops on its last frame. Time runs
 * in fractions of frames, so the animation keeps its pace at any rate of
 * the player's frames.
 */
class KTimeline {
	public var framesPerSecond(default, null):Int;
	public var totalFrames(default, null):Float;
	public var loop(default, null):Bool;
	public var playAfterLoad(default, null):Bool;
	public var playOnMouseOver(default, null):Bool;

	/** The frame shown: 1 up to totalFrames + 1 (the last frame lasts until then). */
	public var frame(default, null):Float = 1;
	public var playing(default, null):Bool = false;
	/** Held by the mouse over an instance that pauses the scene: time stands while it is. */
	public var held(default, null):Bool = false;
	/** Shown at one frame for good (ShowAndStop): nothing moves it on. */
	public var stopped(default, null):Bool = false;

	public function new(header:KSceneHeader) {
		// A scene always has a frame, and time always moves.
		framesPerSecond = header.framesPerSecond < 1 ? 1 : header.framesPerSecond;
		totalFrames = header.totalFrames < 1 ? 1 : header.totalFrames;
		loop = (header.flags & KSceneHeader.FLAG_LOOP) != 0;
		playAfterLoad = (header.flags & KSceneHeader.FLAG_PLAY_AFTER_LOAD) != 0;
		playOnMouseOver = (header.flags & KSceneHeader.FLAG_PLAY_ON_MOUSE_OVER) != 0;
	}

	/** The scene is ready: it starts at frame 1, playing when it plays after load. */
	public function Start():Void {
		frame = 1;
		playing = playAfterLoad;
	}

	/** Shows `frame` (kept within 1 and the last frame) and stays there, whatever the playback flags say. */
	public function ShowAndStop(frame:Float):Void {
		this.frame = frame < 1 ? 1 : (frame > totalFrames ? totalFrames : frame);
		playing = false;
		stopped = true;
	}

	/** The mouse came over the movie or left it. */
	public function MouseOver(over:Bool):Void {
		if (playOnMouseOver && !stopped)
			playing = over;
	}

	public function Play():Void {
		playing = !stopped;
	}

	public function Pause():Void {
		playing = false;
	}

	/** Holds the clock where it is, or lets it go on as it would have. */
	public function Hold(held:Bool):Void {
		this.held = held;
	}

	/** Moves the clock on by `seconds` of the player's time; the frame it shows then. */
	public function Advance(seconds:Float):Float {
		if (!playing || held || !(seconds > 0))
			return frame;
		var position = frame - 1 + seconds * framesPerSecond;
		if (position >= totalFrames) {
			if (loop) {
				position = position % totalFrames;
			} else {
				position = totalFrames - 1;
				playing = false;
			}
		}
		frame = 1 + position;
		return frame;
	}
}
