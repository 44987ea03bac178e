package com.quarnell.ombrisk3d.render;

import com.quarnell.ombrisk3d.scene.KScene;
import flash.display3D.Context3D;

/**
 * Draws the frames of the scene into a Stage3D context the way the
 * editor's view draws the scene, in three stages that hand each other
 * draw records only:
 *
 * - the recorder (KDrawRecorder) turns the scene into passes (KDrawPass),
 *   each with a fixed state made once and its constants, in the editor's
 *   order; geometry goes to the context once per surface and pass, at its
 *   first pass;
 * - the batcher (KDrawBatcher) turns the passes into draws (KDrawBatch),
 *   placing the fills of still instances in the world together and
 *   drawing passes alike in one draw, and names their program (KProgramKey);
 * - the submitter (KDrawSubmitter) clears, draws them with that program,
 *   setting only what changes, and presents.
 *
 * A change of program is what costs most in the player of the tests: it
 * builds the program's pipeline anew, a few hundred milliseconds on a
 * software renderer, while a draw with the program set is cheap. Every
 * pass of a frame therefore draws with the one program of KShaderLibrary
 * for the scene's lights, its kind chosen by constants, set only when it
 * changes, from frame to frame too.
 */
class KRenderer {
	/** The light of a scene without lights, in eye space: from above and to the left of the viewer. */
	public static var VIEWER_LIGHT(default, never):Array<Float> = KDrawRecorder.VIEWER_LIGHT;
	/** The view drops fragments of this alpha and less. */
	public static inline var ALPHA_THRESHOLD = KPassStates.ALPHA_THRESHOLD;
	/** How far the lines are pulled towards the viewer, in depth from 0 to 1. */
	public static inline var LINES_DEPTH_BIAS = KDrawRecorder.LINES_DEPTH_BIAS;

	/** Where the time of the frames went while measuring (see KFrameTimes). */
	public var times(default, null) = new KFrameTimes();

	var m_recorder:KDrawRecorder;
	var m_batcher:KDrawBatcher;
	var m_submitter:KDrawSubmitter;
	/** The scene drawn last, and the buffers uploaded up to the frame before. */
	var m_scene:KScene = null;
	var m_uploadsBefore = 0;

	public function new(context:Context3D) {
		m_submitter = new KDrawSubmitter(context);
		m_recorder = new KDrawRecorder(context);
		m_batcher = new KDrawBatcher(context);
	}

	/** The back buffer's size: its height gives the size of a pixel. */
	public function SetSize(width:Int, height:Int):Void {
		m_recorder.SetHeight(height);
		m_submitter.NewBackBuffer();
	}

	/** Clears to the background, draws the scene as it stands at its current frame and shows it. */
	public function DrawFrame(scene:KScene):Void {
		if (scene != m_scene) {
			m_scene = scene;
			m_recorder.SetScene(scene);
			m_batcher.SetScene();
		}
		var passes = m_recorder.Record(scene);
		var key = m_batcher.Batch(passes);
		m_submitter.Submit(scene.header.background, m_batcher.batches, m_batcher.count, key);
		times.record += m_recorder.milliseconds;
		times.batch += m_batcher.milliseconds;
		times.submit += m_submitter.milliseconds;
		CountUploads();
	}

	/** Whether DrawAgain can draw the last frame: it drew passes, none of which reads the noise's phase, on this back buffer. */
	public function CanDrawAgain():Bool {
		return m_submitter.CanDrawAgain();
	}

	/**
	 * Draws the last frame again, as it was, without recording it anew,
	 * where CanDrawAgain: for a scene that stands still, whose frame gives
	 * the same passes as the last (the caller knows), so that such a frame
	 * costs the player its draws alone.
	 */
	public function DrawAgain():Void {
		m_submitter.DrawAgain();
		m_recorder.SkipFrame();
		times.submit += m_submitter.milliseconds;
		CountUploads();
	}

	/** What the last frame drawn asked of the player: draws, triangles, vertices, constants, program changes, buffers uploaded. */
	public function Work():KFrameWork {
		return m_submitter.work;
	}

	function CountUploads():Void {
		var uploads = m_recorder.Uploads() + m_batcher.uploads + m_submitter.uploads;
		m_submitter.work.uploads = uploads - m_uploadsBefore;
		m_uploadsBefore = uploads;
	}

	/** The context's resources go; the renderer is not used after. */
	public function Dispose():Void {
		m_submitter.Dispose();
		m_recorder.Dispose();
		m_batcher.Dispose();
	}

	public static function PowerOfTwo(side:Int):Int {
		return KRenderResources.PowerOfTwo(side);
	}
}
