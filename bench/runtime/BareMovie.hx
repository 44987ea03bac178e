import com.quarnell.ombrisk3d.render.KAGALAssembler;
import com.quarnell.ombrisk3d.scene.KScene;
import com.quarnell.ombrisk3d.scene.KSceneStreamReader;
import flash.display.MovieClip;
import flash.display3D.Context3D;
import flash.display3D.Context3DCompareMode;
import flash.display3D.Context3DProgramType;
import flash.display3D.Context3DTriangleFace;
import flash.display3D.Context3DVertexBufferFormat;
import flash.display3D.IndexBuffer3D;
import flash.display3D.VertexBuffer3D;
import flash.events.Event;
import flash.external.ExternalInterface;
import flash.utils.ByteArray;
import flash.utils.Endian;

/**
 * The reference of the frame-rate figures: a bare Stage3D movie that draws
 * the fill triangles of its scene (the scene stream the movie carries, read
 * and built with the runtime's own classes, at its first frame) from one
 * buffer of the instances' vertices, each stored once, with one program of
 * one light in one draw, the program set once, as fast as the player lets
 * it (instances past 65535 vertices are left out). With FlashVars
 * ombriskTriangles=T it draws T triangles, the scene's over and over, so
 * that it draws as many triangles, each covering its pixels, as the
 * runtime's frame of the same scene. For the experiments that find what
 * the player's share of a frame depends on, ombriskDraws=D splits them
 * into D draws and ombriskScript=N runs a loop of N additions of script a
 * frame (the mean milliseconds it took go to the page with the rate:
 * "script: S ms a frame"). It reports
 * "frame rate: F fps over N frames" every 3 seconds and "frame work: D
 * draws, T triangles" to the page, as the runtime does.
 *
 *   haxe -cp runtime -cp bench/runtime -cp <folder of bare-scene.dat> -main BareMovie -swf bare.swf -swf-version 11.1 -swf-header 640:480:24:000000
 */
class BareMovie extends MovieClip {
	var m_context:Context3D;
	var m_vertices:VertexBuffer3D;
	var m_indices:IndexBuffer3D;
	var m_triangles = 0;
	var m_draws = 1;
	var m_script = 0;
	var m_scriptMs = 0;
	/** The script loop's result, kept so that the loop is not left out. */
	var m_sum = 0.0;
	var m_frames = 0;
	var m_start = 0;

	static function main() {
		var movie = new BareMovie();
		flash.Lib.current.addChild(movie);
		movie.Start();
	}

	function Start():Void {
		stage.frameRate = 1000;
		stage.stage3Ds[0].addEventListener(Event.CONTEXT3D_CREATE, Created);
		stage.stage3Ds[0].requestContext3D();
	}

	static function Send(text:String):Void {
		if (ExternalInterface.available)
			ExternalInterface.call("ombriskMessage", text);
	}

	function Created(e:Event):Void {
		m_context = stage.stage3Ds[0].context3D;
		var data = new BareMovie_scene();
		data.uncompress();
		data.endian = Endian.LITTLE_ENDIAN;
		var scene = new KSceneStreamReader().Read(haxe.io.Bytes.ofData(data));
		scene.BuildAllResources();
		scene.SetFrame(1);
		m_context.configureBackBuffer(scene.header.StageWidth(), scene.header.StageHeight(), 0, true);
		// position and normal in the world of every vertex of every instance, and the faces' corners
		var floats:Array<Float> = [];
		var corners:Array<Int> = [];
		for (instance in scene.instances)
			for (part in instance.parts) {
				var r = part.resource;
				if (r == null || Std.int(floats.length / 6) + r.vertexCount > 65535)
					continue;
				var base = Std.int(floats.length / 6);
				var m = part.matrix.e;
				var p = r.positions;
				// each vertex's normal: the sum of its faces' normals
				var normals = [for (i in 0...3 * r.vertexCount) 0.0];
				for (s in r.surfaces)
					for (f in 0...s.faceCount)
						for (k in 0...3) {
							var v = s.corners[3 * f + k];
							for (c in 0...3)
								normals[3 * v + c] += s.faceNormals[3 * f + c];
							corners.push(base + v);
						}
				for (v in 0...r.vertexCount) {
					for (row in 0...3)
						floats.push(m[row] * p[3 * v] + m[4 + row] * p[3 * v + 1] + m[8 + row] * p[3 * v + 2] + m[12 + row]);
					for (row in 0...3)
						floats.push(m[row] * normals[3 * v] + m[4 + row] * normals[3 * v + 1] + m[8 + row] * normals[3 * v + 2]);
				}
			}
		var count = Std.int(floats.length / 6);
		var own = Std.int(corners.length / 3);
		if (own == 0) {
			Send("bare movie: the scene has no triangles");
			return;
		}
		var wanted:Null<Int> = Std.parseInt(Reflect.field(root.loaderInfo.parameters, "ombriskTriangles"));
		m_triangles = wanted != null && wanted > own ? wanted : own;
		if (3 * m_triangles > 524286)
			m_triangles = 174762;
		var draws:Null<Int> = Std.parseInt(Reflect.field(root.loaderInfo.parameters, "ombriskDraws"));
		m_draws = draws != null && draws > 1 ? (draws > m_triangles ? m_triangles : draws) : 1;
		var script:Null<Int> = Std.parseInt(Reflect.field(root.loaderInfo.parameters, "ombriskScript"));
		m_script = script != null && script > 0 ? script : 0;
		m_vertices = m_context.createVertexBuffer(count, 6);
		m_vertices.uploadFromVector(flash.Vector.ofArray(floats), 0, count);
		var indices = new ByteArray();
		indices.endian = Endian.LITTLE_ENDIAN;
		for (i in 0...3 * m_triangles)
			indices.writeShort(corners[i % corners.length]);
		m_indices = m_context.createIndexBuffer(3 * m_triangles);
		m_indices.uploadFromByteArray(indices, 0, 0, 3 * m_triangles);
		var program = m_context.createProgram();
		program.upload(KAGALAssembler.Assemble(KAGALAssembler.VERTEX,
			"m44 op, va0, vc0\nm33 vt0.xyz, va1, vc4\nnrm vt0.xyz, vt0.xyz\ndp3 vt0.x, vt0.xyz, vc7.xyz\nmax vt0.x, vt0.x, vc8.x\nmul vt1, vc9, vt0.xxxx\nadd v0, vt1, vc10\n")
			.getData(),
			KAGALAssembler.Assemble(KAGALAssembler.FRAGMENT, "mov oc, v0\n").getData());
		m_context.setProgram(program);
		m_context.setVertexBufferAt(0, m_vertices, 0, Context3DVertexBufferFormat.FLOAT_3);
		m_context.setVertexBufferAt(1, m_vertices, 3, Context3DVertexBufferFormat.FLOAT_3);
		m_context.setDepthTest(true, Context3DCompareMode.LESS);
		m_context.setCulling(Context3DTriangleFace.FRONT);
		var projection = scene.projection.Clone();
		var p = projection.e;
		for (c in 0...4)
			p[4 * c + 2] = 0.5 * p[4 * c + 2] + 0.5 * p[4 * c + 3];
		var mvp = projection.Multiply(scene.view).e;
		var view = scene.view.e;
		var constants = [];
		for (r in 0...4)
			constants = constants.concat([mvp[r], mvp[4 + r], mvp[8 + r], mvp[12 + r]]);
		for (r in 0...3)
			constants = constants.concat([view[r], view[4 + r], view[8 + r], 0.0]);
		constants = constants.concat([-0.41, 0.41, 0.82, 0.0, 0.0, 0.0, 0.0, 0.0, 0.8, 0.3, 0.2, 1.0, 0.1, 0.1, 0.1, 0.0]);
		m_context.setProgramConstantsFromVector(Context3DProgramType.VERTEX, 0, flash.Vector.ofArray(constants));
		m_start = flash.Lib.getTimer();
		addEventListener(Event.ENTER_FRAME, Frame);
		Send('bare movie: $own triangles of the scene, $m_triangles drawn, $count vertices');
	}

	function Frame(e:Event):Void {
		m_context.clear(0.1, 0.1, 0.1, 1.0);
		if (m_script > 0) {
			var started = flash.Lib.getTimer();
			var sum = 0.0;
			for (i in 0...m_script)
				sum += i * 0.5;
			m_sum = sum;
			m_scriptMs += flash.Lib.getTimer() - started;
		}
		var each = Std.int(m_triangles / m_draws);
		for (d in 0...m_draws)
			m_context.drawTriangles(m_indices, 3 * each * d, d == m_draws - 1 ? m_triangles - each * d : each);
		m_context.present();
		m_frames++;
		var now = flash.Lib.getTimer();
		if (now - m_start >= 3000) {
			Send('frame rate: ${Math.round(10000.0 * m_frames / (now - m_start)) / 10} fps over $m_frames frames');
			Send('frame work: $m_draws draws, $m_triangles triangles');
			if (m_script > 0)
				Send('script: ${Math.round(100.0 * m_scriptMs / m_frames) / 100} ms a frame');
			m_scriptMs = 0;
			m_frames = 0;
			m_start = now;
		}
	}
}

/** The compressed scene stream of the movie. */
@:file("bare-scene.dat")
class BareMovie_scene extends ByteArray {}
