package com.quarnell.ombrisk3d.render;

/**
 * Where the time of the frames of a measuring span went, in milliseconds
 * summed over its frames: evaluating the scene (tracks, the mouse's
 * effects), the renderer's three stages, each timed by itself (recording
 * the passes with their constants and the geometry they upload first,
 * batching them with the buffers of fills placed in the world and of
 * draws of several passes, submitting the draws: clear, state, constants,
 * draws and present), and what is left of the time between one frame and
 * the next, which the player spends on its own work.
 *
 * The player's clock counts whole milliseconds, so each phase is the sum
 * of the ticks that fell inside it: over the hundreds of frames of a span
 * that averages out to its time. The frames dropped are the scene's own
 * frames (at its frames per second) that went by between two frames drawn
 * without being shown.
 */
class KFrameTimes {
	public var tracks = 0.0;
	public var record = 0.0;
	public var batch = 0.0;
	public var submit = 0.0;
	var m_frames = 0;
	var m_total = 0;
	var m_dropped = 0;

	public function new() {}

	public function Clear():Void {
		tracks = record = batch = submit = 0.0;
		m_frames = m_total = m_dropped = 0;
	}

	/** One frame more, `interval` milliseconds after the one before, in a scene of `sceneFrame` milliseconds a frame. */
	public function AddInterval(interval:Int, sceneFrame:Float):Void {
		m_frames++;
		m_total += interval;
		if (sceneFrame > 0) {
			var missed = Math.floor(interval / sceneFrame) - 1;
			if (missed > 0)
				m_dropped += missed;
		}
	}

	/** The scene's frames that went by unshown since the span began. */
	public function Dropped():Int {
		return m_dropped;
	}

	/**
	 * "frame time: F ms a frame: tracks T, record R, batch B, submit S,
	 * player P ms; N frames of the scene dropped", each time the mean over
	 * the span's frames.
	 */
	public function Summary():String {
		var frames = m_frames;
		if (frames == 0)
			return "frame time: no frame";
		var total:Float = m_total;
		var ours = tracks + record + batch + submit;
		var player = total - ours;
		if (player < 0)
			player = 0;
		return 'frame time: ${Ms(total / frames)} ms a frame: tracks ${Ms(tracks / frames)}, record ${Ms(record / frames)}, '
			+ 'batch ${Ms(batch / frames)}, submit ${Ms(submit / frames)}, player ${Ms(player / frames)} ms; ${m_dropped} frames of the scene dropped';
	}

	/** Two decimals. */
	static function Ms(value:Float):String {
		var hundredths = Math.round(value * 100);
		var whole = Std.int(hundredths / 100);
		var rest = hundredths % 100;
		return '$whole.' + (rest < 10 ? "0" : "") + rest;
	}
}
